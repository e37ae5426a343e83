#include "framework/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fw {

SoundMixer::SoundMixer(uint32_t rate, uint32_t channels, Clock::duration ahead)
    : rate_(rate),
      channels_(std::max(channels, 1u)),
      historyFrames_(static_cast<size_t>(std::chrono::duration<double>(ahead).count() * rate)),
      ahead_(ahead) {}

void SoundMixer::Start(std::shared_ptr<const Clip> clip, int32_t volume, Clock::time_point asked) {
    if (!clip || clip->rate == 0 || clip->channels == 0 || clip->Frames() == 0 || volume <= 0) return;
    std::lock_guard<std::mutex> g(lock_);
    // Nobody may be mixing (no server): what is already too late goes now, so the list stays short.
    std::erase_if(waiting_, [&](const Voice& v) { return asked - v.asked > kLatePlay; });
    if (waiting_.size() >= kMaxVoices) return;
    waiting_.push_back(Voice{std::move(clip), std::min(volume, 100), asked, 0.0});
}

bool SoundMixer::Mix(int16_t* out, size_t frames, Clock::time_point now, size_t back) {
    // The stream ran dry: what sounded is dropped, and a rewrite must not send it again either, laid under a
    // new play (the server may still hold its start, and both would sound at once).
    if (now - lastMix_ > kLatePlay + ahead_) {
        playing_.clear();
        std::fill(history_.begin(), history_.end(), 0);
    }
    lastMix_ = now;
    back = std::min({back, frames, Rewindable()});
    std::vector<Voice> fresh;
    {
        std::lock_guard<std::mutex> g(lock_);
        std::erase_if(waiting_, [&](const Voice& v) { return now - v.asked > kLatePlay; });
        if (!waiting_.empty()) {
            auto first =
                std::min_element(waiting_.begin(), waiting_.end(), [](const Voice& a, const Voice& b) {
                    return a.asked < b.asked;
                })->asked;
            for (Voice& v : waiting_) {
                if (playing_.size() + fresh.size() >= kMaxVoices) break;
                v.wait = static_cast<size_t>(std::chrono::duration<double>(v.asked - first).count() * rate_);
                fresh.push_back(std::move(v));
            }
        }
        waiting_.clear();
    }
    const size_t samples = frames * channels_;
    if ((playing_.empty() && fresh.empty() && back == 0) || frames == 0) {
        Remember(nullptr, samples, 0);
        quietTail_ = frames;
        return false;
    }
    sum_.assign(samples, 0);
    std::copy(history_.end() - static_cast<std::ptrdiff_t>(back * channels_), history_.end(), sum_.begin());
    std::erase_if(playing_, [&](Voice& v) { return !AddTo(v, back, frames); });
    for (Voice& v : fresh)
        if (AddTo(v, 0, frames)) playing_.push_back(std::move(v));
    Remember(sum_.data(), samples, back * channels_);
    quietTail_ = 0;
    if (playing_.empty()) {
        auto last = std::find_if(sum_.rbegin(), sum_.rend(), [](int32_t v) { return v != 0; });
        quietTail_ = static_cast<size_t>(last - sum_.rbegin()) / channels_;
    }
    constexpr int32_t lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
    for (size_t i = 0; i < sum_.size(); ++i) out[i] = static_cast<int16_t>(std::clamp(sum_[i], lo, hi));
    return true;
}

size_t SoundMixer::Rewindable() const { return history_.size() / channels_; }

// Keeps the last `ahead` of the sums, those given (silence for none) in place of the last `replaced`.
void SoundMixer::Remember(const int32_t* sums, size_t count, size_t replaced) {
    if (historyFrames_ == 0) return;
    history_.resize(history_.size() - replaced);
    if (sums)
        history_.insert(history_.end(), sums, sums + count);
    else
        history_.resize(history_.size() + count, 0);
    const size_t keep = historyFrames_ * channels_;
    if (history_.size() > keep) history_.erase(history_.begin(), history_.end() - static_cast<std::ptrdiff_t>(keep));
}

// Adds the voice's next frames to the sum, reading the clip at its own rate (linear between its frames) and
// spreading or folding its channels onto the stream's. False once the clip has ended.
bool SoundMixer::AddTo(Voice& v, size_t from, size_t frames) {
    const Clip& c = *v.clip;
    const size_t length = c.Frames();
    const double step = static_cast<double>(c.rate) / rate_;
    auto at = [&](size_t frame, uint32_t channel) -> int32_t {
        if (frame >= length) return 0;
        const int16_t* f = &c.samples[frame * c.channels];
        if (channels_ == c.channels) return f[channel];
        if (channels_ == 1) {
            int32_t total = 0;
            for (uint32_t k = 0; k < c.channels; ++k) total += f[k];
            return total / static_cast<int32_t>(c.channels);
        }
        return f[c.channels == 1 ? 0 : channel % c.channels];
    };
    const size_t waited = std::min(v.wait, frames - from);
    v.wait -= waited;
    for (size_t i = from + waited; i < frames; ++i) {
        auto frame = static_cast<size_t>(v.position);
        if (frame >= length) return false;
        double part = v.position - static_cast<double>(frame);
        for (uint32_t ch = 0; ch < channels_; ++ch) {
            int32_t s = at(frame, ch);
            if (part > 0.0) s += static_cast<int32_t>(std::lround(part * (at(frame + 1, ch) - s)));
            sum_[i * channels_ + ch] += s * v.volume / 100;
        }
        v.position += step;
    }
    return v.wait > 0 || static_cast<size_t>(v.position) < length;
}

void SoundMixer::Postpone(Clock::duration by, Clock::time_point now) {
    std::lock_guard<std::mutex> g(lock_);
    for (const Voice& v : waiting_) by = std::min(by, now - v.asked);
    if (by <= Clock::duration::zero()) return;
    for (Voice& v : waiting_) v.asked += by;
}

bool SoundMixer::Waiting() const {
    std::lock_guard<std::mutex> g(lock_);
    return !waiting_.empty();
}

bool SoundMixer::Idle() const {
    std::lock_guard<std::mutex> g(lock_);
    return waiting_.empty() && playing_.empty();
}

void SoundMixer::Clear() {
    std::lock_guard<std::mutex> g(lock_);
    waiting_.clear();
    playing_.clear();
    history_.clear();
}

}  // namespace fw
