// Mixes the sounds that play at once into one stream of 16-bit samples, each at its own volume. A sound of
// another rate or channel count than the stream's is converted as it plays.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace fw {

class SoundMixer {
public:
    using Clock = std::chrono::steady_clock;

    // A sound's samples, interleaved frame by frame.
    struct Clip {
        std::vector<int16_t> samples;
        uint32_t rate = 0;
        uint32_t channels = 1;
        size_t Frames() const { return samples.size() / channels; }
    };

    // A play that could not begin this long after it was asked for is dropped: after a stall, the plays
    // that piled up would otherwise all sound at once.
    static constexpr Clock::duration kLatePlay = std::chrono::milliseconds(100);
    // More overlapping plays than this only add noise; the newest ones are dropped.
    static constexpr size_t kMaxVoices = 32;

    // `ahead` is how far the mix runs ahead of what is heard; a rewrite may reach that far back.
    SoundMixer(uint32_t rate, uint32_t channels, Clock::duration ahead = Clock::duration::zero());

    uint32_t Rate() const { return rate_; }
    uint32_t Channels() const { return channels_; }

    // Hands a play to the mixer, at a volume from 0 (silent) to 100 (the samples as they are), linear in
    // amplitude. Any thread; it takes only a short lock.
    void Start(std::shared_ptr<const Clip> clip, int32_t volume, Clock::time_point asked = Clock::now());
    // Writes the next frames of the mix (frames × Channels() samples); the sum saturates instead of
    // wrapping. False, with nothing written, when nothing sounds. Only one thread mixes. Plays that waited
    // together keep the spacing they were asked with, and a gap of more than kLatePlay beyond `ahead` since
    // the last mix (what was written ran dry that long) drops what was sounding, from a rewrite too: nothing
    // comes out late or louder than the game asked for.
    // With `back` above zero the mix begins that many frames before the end of the last one (at most
    // `ahead`, and at most `frames`): the waiting plays start there, laid over what was mixed for those
    // frames, and what already sounded goes on unchanged. Only when plays wait.
    bool Mix(int16_t* out, size_t frames, Clock::time_point now = Clock::now(), size_t back = 0);
    // The silent frames at the end of the last mix once nothing sounds any more; 0 while something does.
    size_t QuietTail() const { return quietTail_; }
    // Plays are waiting to start.
    bool Waiting() const;
    // How far back the next mix may begin: what was mixed, up to `ahead`. The mixing thread.
    size_t Rewindable() const;
    // Counts the plays waiting now as asked this much later, keeping their spacing: the time that the stream
    // took to open is not theirs. None is moved past `now`, so a play asked after this call cannot find them
    // in its future and hold them back.
    void Postpone(Clock::duration by, Clock::time_point now = Clock::now());
    // Nothing sounds and nothing waits to. The mixing thread, or one that excludes it.
    bool Idle() const;
    // Drops every play, sounding or waiting: the stream they were going to is gone.
    void Clear();

private:
    struct Voice {
        std::shared_ptr<const Clip> clip;
        int32_t volume = 0;
        Clock::time_point asked;
        double position = 0.0;  // in the clip's frames
        size_t wait = 0;        // frames of the mix before it starts
    };
    bool AddTo(Voice& voice, size_t from, size_t frames);
    void Remember(const int32_t* sums, size_t count, size_t replaced);

    const uint32_t rate_;
    const uint32_t channels_;
    mutable std::mutex lock_;
    std::vector<Voice> waiting_;  // under lock_
    std::vector<Voice> playing_;
    std::vector<int32_t> sum_;
    std::vector<int32_t> history_;  // the sums of the last frames mixed, up to `ahead`
    const size_t historyFrames_;
    const Clock::duration ahead_;
    Clock::time_point lastMix_{};
    size_t quietTail_ = 0;
};

}  // namespace fw
