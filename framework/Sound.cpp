// Sound effects from PCM WAV files, played through the one output stream of the process (SoundOutput), where
// they are mixed at their own volumes.
#include "framework/Sound.h"

#include "framework/ResourceFile.h"
#include "framework/SoundOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <variant>

namespace fw {

struct Sound::Impl {
    std::string name;
    std::shared_ptr<const SoundMixer::Clip> clip;
    // Every sample is zero (the game's idle sound): a play of it has nothing to send, so it never wakes the
    // output, which would connect, open or uncork the stream for nothing.
    bool silent = false;
};

namespace {

constexpr int64_t kMaxFileSize = int64_t{16} * 1024 * 1024;
// The rates a sound may have. Below the lowest, nothing of a game sound is left to hear (telephone speech is
// 8000 Hz); above the highest, no recording or sound card gives more, and the mixer, which reads a sound
// at the stream's 22050 Hz by stepping through its frames, would skip most of it.
constexpr uint32_t kMinRate = 4000;
constexpr uint32_t kMaxRate = 192000;

std::mutex& logLock() {
    static std::mutex m;
    return m;
}
bool& keepLog() {
    static bool keep = false;
    return keep;
}
std::vector<Sound::PlayRecord>& playLog() {
    static std::vector<Sound::PlayRecord> log;
    return log;
}

uint32_t le32(const char* p) {
    auto u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (uint32_t{u[3]} << 24);
}
uint16_t le16(const char* p) {
    auto u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

// The samples of a RIFF/WAVE file with a PCM format chunk and a data chunk, as 16-bit samples cut to whole
// frames; or why the file gives no sound. Every field of the format is checked before it is used.
std::variant<SoundMixer::Clip, std::string> PcmWave(const std::string& b) {
    const std::string notWave = "is not a PCM WAV sound";
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return notWave;
    const char* fmt = nullptr;
    std::optional<std::string> data;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const char* chunk = b.data() + pos;
        uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0)
            fmt = size >= 16 && pos + 8 + 16 <= b.size() ? chunk + 8 : nullptr;
        else if (std::memcmp(chunk, "data", 4) == 0)
            data = size > 0 && pos + 8 + size <= b.size() ? std::optional(b.substr(pos + 8, size))
                                                          : std::nullopt;
        pos += 8 + size_t{size} + (size & 1);
    }
    if (!fmt || !data) return notWave;
    const uint16_t format = le16(fmt), channels = le16(fmt + 2), blockAlign = le16(fmt + 12),
                   bits = le16(fmt + 14);
    const uint32_t rate = le32(fmt + 4), byteRate = le32(fmt + 8);
    char why[160];
    if (format != 1) {
        std::snprintf(why, sizeof why, "%s (format %u)", notWave.c_str(), format);
        return std::string(why);
    }
    if (channels < 1 || channels > 2) {
        std::snprintf(why, sizeof why, "has %u channels (1 or 2 can play)", channels);
        return std::string(why);
    }
    if (bits != 8 && bits != 16) {
        std::snprintf(why, sizeof why, "has %u-bit samples (8 or 16 can play)", bits);
        return std::string(why);
    }
    if (rate < kMinRate || rate > kMaxRate) {
        std::snprintf(why, sizeof why, "has a sample rate of %u Hz (%u to %u can play)", rate, kMinRate,
                      kMaxRate);
        return std::string(why);
    }
    const uint32_t frameBytes = channels * bits / 8u;
    if (blockAlign != frameBytes || byteRate != rate * frameBytes) {
        std::snprintf(why, sizeof why,
                      "has %u bytes a frame and %u a second where its format makes %u and %u", blockAlign,
                      byteRate, frameBytes, rate * frameBytes);
        return std::string(why);
    }
    SoundMixer::Clip clip;
    clip.rate = rate;
    clip.channels = channels;
    const size_t samples = data->size() / frameBytes * channels;
    if (samples == 0) return notWave;
    clip.samples.resize(samples);
    auto bytes = reinterpret_cast<const unsigned char*>(data->data());
    for (size_t i = 0; i < samples; ++i)
        clip.samples[i] = bits == 8 ? static_cast<int16_t>((bytes[i] - 128) * 256)
                                    : static_cast<int16_t>(le16(data->data() + 2 * i));
    return clip;
}

// Says once per file why it gives no sound; the game asks for its sounds again and again.
void ReportBadFile(const std::string& path, const std::string& why) {
    static std::mutex m;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> g(m);
    if (!reported.insert(path).second) return;
    auto slash = path.rfind('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::fprintf(stderr, "hisomori: sound \"%s\" %s (looked in %s); it will not be heard\n", file.c_str(),
                 why.c_str(), folder.c_str());
}

}  // namespace

Sound::Sound(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Sound::~Sound() = default;

Ref<Sound> Sound::Open(const std::string& path) {
    std::string why;
    std::variant<SoundMixer::Clip, std::string> wave(std::string{});
    bool loaded =
        ResourceFile::Load(path, &why, kMaxFileSize, [&](const std::string& bytes, std::string* reason) {
            wave = PcmWave(bytes);
            if (auto* bad = std::get_if<std::string>(&wave)) *reason = *bad;
            return std::holds_alternative<SoundMixer::Clip>(wave);
        });
    if (!loaded) {
        ReportBadFile(path, why);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    auto slash = path.rfind('/');
    impl->name = slash == std::string::npos ? path : path.substr(slash + 1);
    impl->clip = std::make_shared<const SoundMixer::Clip>(std::get<SoundMixer::Clip>(std::move(wave)));
    const auto& samples = impl->clip->samples;
    impl->silent = std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
    // Connects now, so the first play finds the stream ready.
    if (!impl->silent) SoundOutput::Get();
    return New<Sound>(std::move(impl));
}

void Sound::Volume(int32_t v) {
    volume_ = std::clamp(v, 0, 100);
}

std::string Sound::Name() const {
    return impl_->name;
}

void Sound::Play() {
    {
        std::lock_guard<std::mutex> g(logLock());
        if (keepLog()) playLog().push_back({impl_->name, volume_});
    }
    if (volume_ > 0 && !impl_->silent) SoundOutput::Get().Play(impl_->clip, volume_);
}

void Sound::KeepPlayLog(bool keep) {
    std::lock_guard<std::mutex> g(logLock());
    keepLog() = keep;
    if (!keep) playLog().clear();
}

std::vector<Sound::PlayRecord> Sound::PlayLog() {
    std::lock_guard<std::mutex> g(logLock());
    return playLog();
}

void Sound::ClearPlayLog() {
    std::lock_guard<std::mutex> g(logLock());
    playLog().clear();
}

}  // namespace fw
