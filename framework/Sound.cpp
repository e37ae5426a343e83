// Sound effects through libcanberra on the desktop's PulseAudio server: each sound goes into the server's
// sample cache once per connection, and each play is then a single request that the server mixes.
#include "framework/Sound.h"

#include "framework/ReadPlainFile.h"

#include <canberra.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

namespace fw {

struct Sound::Impl {
    std::string path;
    std::string name;
    // The name of the sample in the server's cache, and the connection it was put there for.
    std::string sampleId;
    uint64_t cachedFor = 0;
};

namespace {

constexpr int64_t kMaxFileSize = int64_t{16} * 1024 * 1024;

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

// A RIFF/WAVE file with a PCM format chunk and a data chunk: what the sound server is given.
bool IsPcmWave(const std::string& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    bool fmt = false, data = false;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const char* chunk = b.data() + pos;
        uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= b.size()) {
            uint16_t format = le16(chunk + 8);
            uint16_t channels = le16(chunk + 10);
            uint16_t bits = le16(chunk + 22);
            fmt = format == 1 && channels >= 1 && channels <= 2 && (bits == 8 || bits == 16);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = size > 0 && pos + 8 + size <= b.size();
        }
        pos += 8 + size_t{size} + (size & 1);
    }
    return fmt && data;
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

// The one connection to the sound server, shared by every sound. A failed or lost connection is tried again
// at a later play, 2 s after the last try at first, then ever later up to 16 s: a try costs a few
// milliseconds, so an absent server costs next to nothing, and one that comes back is heard again soon.
class Server {
public:
    static Server& Get() {
        static Server server;
        return server;
    }
    ~Server() {
        if (context_) ca_context_destroy(context_);
    }

    void Play(Sound::Impl& sound, int32_t volume) {
        std::lock_guard<std::mutex> g(lock_);
        if (!Connected()) return;
        if (sound.cachedFor != connection_) {
            // Cached under a name of this file, so that plays are one request each; if caching fails the
            // play below still streams the file.
            if (ReadPlainFile(sound.path, nullptr, kMaxFileSize)) {
                ca_context_cache(context_, CA_PROP_EVENT_ID, sound.sampleId.c_str(), CA_PROP_MEDIA_FILENAME,
                                 sound.path.c_str(), nullptr);
            }
            sound.cachedFor = connection_;
        }
        // The scale is linear in amplitude; the server takes decibels. Formatted in the process's own locale,
        // as the library reads it back with strtod.
        char db[32];
        std::snprintf(db, sizeof db, "%.2f", 20.0 * std::log10(volume / 100.0));
        int r = ca_context_play(context_, 0, CA_PROP_EVENT_ID, sound.sampleId.c_str(), CA_PROP_MEDIA_FILENAME,
                                sound.path.c_str(), CA_PROP_CANBERRA_VOLUME, db,
                                CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
        if (r == CA_ERROR_DISCONNECTED || r == CA_ERROR_STATE || r == CA_ERROR_NOTAVAILABLE ||
            r == CA_ERROR_FORKED || r == CA_ERROR_DESTROYED)
            Lost(r);
    }

private:
    static constexpr auto kFirstRetry = std::chrono::seconds(2);
    static constexpr auto kLastRetry = std::chrono::seconds(16);

    bool Connected() {
        if (context_) return true;
        auto now = std::chrono::steady_clock::now();
        if (tried_ && now < nextTry_) return false;
        tried_ = true;
        ca_context* c = nullptr;
        int r = ca_context_create(&c);
        if (r == CA_SUCCESS) r = ca_context_set_driver(c, "pulse");
        if (r == CA_SUCCESS)
            r = ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "ひそもり", CA_PROP_APPLICATION_ID,
                                        "hisomori", nullptr);
        if (r == CA_SUCCESS) r = ca_context_open(c);
        if (r != CA_SUCCESS) {
            if (c) ca_context_destroy(c);
            Lost(r);
            return false;
        }
        context_ = c;
        ++connection_;
        reported_ = false;
        retry_ = kFirstRetry;
        return true;
    }

    void Lost(int error) {
        if (context_) {
            ca_context_destroy(context_);
            context_ = nullptr;
        }
        nextTry_ = std::chrono::steady_clock::now() + retry_;
        retry_ = std::min<std::chrono::steady_clock::duration>(retry_ * 2, kLastRetry);
        if (reported_) return;
        reported_ = true;
        std::fprintf(stderr, "hisomori: no sound server (%s); playing without sound\n", ca_strerror(error));
    }

    std::mutex lock_;
    ca_context* context_ = nullptr;
    uint64_t connection_ = 0;
    bool tried_ = false;
    bool reported_ = false;
    std::chrono::steady_clock::time_point nextTry_{};
    std::chrono::steady_clock::duration retry_ = kFirstRetry;
};

}  // namespace

Sound::Sound(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Sound::~Sound() = default;

Ref<Sound> Sound::Open(const std::string& path) {
    std::string why;
    std::optional<std::string> bytes = ReadPlainFile(path, &why, kMaxFileSize);
    if (!bytes || !IsPcmWave(*bytes)) {
        ReportBadFile(path, bytes ? "is not a PCM WAV sound" : why);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    auto slash = path.rfind('/');
    impl->name = slash == std::string::npos ? path : path.substr(slash + 1);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(path));
    impl->sampleId = "hisomori-" + impl->name + "-" + hash;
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
    if (volume_ > 0) Server::Get().Play(*impl_, volume_);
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
