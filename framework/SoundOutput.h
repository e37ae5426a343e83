// The game's one playback stream on the desktop's sound server (PulseAudio, or PipeWire's PulseAudio
// service), fed by a SoundMixer. Everything that talks to the server runs on the client library's own
// thread: a play only hands its sound to the mixer and wakes that thread.
#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/SoundMixer.h"
#include "framework/SoundServerWatch.h"

namespace fw {

class SoundOutput {
public:
    // The stream's format, the game's own sounds': they reach the server unconverted, others are converted
    // as they play.
    static constexpr uint32_t kRate = 22050;
    static constexpr uint32_t kChannels = 1;

    // The output, made at the first call; it starts connecting at once.
    static SoundOutput& Get();
    // At most a short while for what still sounds, so a sound played just before the end is heard.
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Starts the sound at a volume from 1 to 100. Never waits for the server: without one, or while it does
    // not answer, the play is dropped.
    void Play(std::shared_ptr<const SoundMixer::Clip> clip, int32_t volume);

private:
    using Clock = std::chrono::steady_clock;
    SoundOutput();
    void Wake();

    void Connect();
    void OpenStream(Clock::time_point since);
    void CloseStream();
    void Feed();
    void Ask();
    void ArmRest(Clock::duration atLeast);
    void RestOnceRead();
    void Rest();
    int64_t Bytes(Clock::duration span) const;
    int64_t ReadNow() const;
    size_t Unread() const;
    void Write(size_t back);
    void Lost(int error);
    void Disconnect();
    void ArmRetry(Clock::duration after);
    void CancelTimer(pa_time_event*& timer);
    pa_time_event* After(Clock::duration delay, void (*fire)(SoundOutput&));

    static void OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self);
    static void OnServerChange(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self);
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWrite(pa_stream*, size_t, void* self);
    static void OnTiming(pa_stream*, int success, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_mainloop_api* api_ = nullptr;
    int wakeFd_ = -1;
    pa_io_event* wake_ = nullptr;

    // The rest belongs to the loop's thread, or to whoever holds the loop's lock.
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    SoundMixer mixer_;
    std::vector<int16_t> buffer_;
    bool streaming_ = false;   // the stream is ready
    bool serverKnown_ = false;  // its kind, below, is known
    bool keepStream_ = false;   // the server is PipeWire: an idle stream is corked, not closed
    Clock::time_point opening_{};  // when the work to get the stream ready began
    bool corked_ = true;
    size_t quiet_ = 0;  // bytes of silence written since the last sound
    // Where the server reads, for new plays: the question on its way, and the last answer while the stream
    // plays on (when it came, the bytes then written and not read, and written_ then).
    struct Timing {
        Clock::time_point at;
        int64_t unread;
        int64_t written;
        bool answered;  // by the server, not assumed at the start
        bool steady;    // the server went on as the answer before foretold: later plays count on it too
        bool playing;   // the server said it reads on
    };
    pa_operation* asking_ = nullptr;
    std::optional<Timing> timed_;
    int64_t written_ = 0;  // bytes, net of the seeks back
    int64_t heardBy_ = 0;  // where in written_ the last sound ends
    pa_time_event* fillTimer_ = nullptr;  // a request waiting for a play
    pa_time_event* restTimer_ = nullptr;  // when the last sound should have been read
    pa_time_event* connectTimer_ = nullptr;
    pa_time_event* retryTimer_ = nullptr;
    Clock::time_point retryAt_{};
    SoundServerWatch watch_;
    pa_io_event* watchEvent_ = nullptr;
    std::optional<Clock::time_point> lastTry_;
    Clock::duration retry_;
    bool reported_ = false;
};

}  // namespace fw
