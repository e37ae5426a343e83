// Sound effects on the desktop's PulseAudio server through its client library: each sound goes into the
// server's sample cache once per connection, and each play is then a single request that the server mixes.
// The connection runs on a thread of its own, so a play only queues its request and never waits for the
// server's reply.
#include "framework/Sound.h"

#include "framework/ResourceFile.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

namespace fw {

struct Sound::Impl {
    std::string name;
    // The sound as the server takes it, and the name of its sample in the server's cache.
    pa_sample_spec spec{};
    std::string pcm;
    std::string sampleId;
    std::string path;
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

// The samples of a RIFF/WAVE file with a PCM format chunk (8 or 16 bits, one or two channels) and a data
// chunk, cut to whole frames; nullopt for any other file.
std::optional<std::pair<pa_sample_spec, std::string>> PcmWave(const std::string& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::optional<pa_sample_spec> spec;
    std::optional<std::string> data;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const char* chunk = b.data() + pos;
        uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= b.size()) {
            uint16_t format = le16(chunk + 8);
            uint16_t channels = le16(chunk + 10);
            uint16_t bits = le16(chunk + 22);
            spec.reset();
            if (format == 1 && channels >= 1 && channels <= 2 && (bits == 8 || bits == 16))
                spec = pa_sample_spec{bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE, le32(chunk + 12),
                                      static_cast<uint8_t>(channels)};
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data.reset();
            if (size > 0 && pos + 8 + size <= b.size()) data = b.substr(pos + 8, size);
        }
        pos += 8 + size_t{size} + (size & 1);
    }
    if (!spec || !data) return std::nullopt;
    data->resize(data->size() / pa_frame_size(&*spec) * pa_frame_size(&*spec));
    return std::make_pair(*spec, std::move(*data));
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
        std::lock_guard<std::mutex> g(lock_);
        if (!loop_) return;
        pa_threaded_mainloop_lock(loop_);
        Disconnect();
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    void Play(const Sound::Impl& sound, int32_t volume) {
        std::lock_guard<std::mutex> g(lock_);
        if (!Connected()) return;
        pa_threaded_mainloop_lock(loop_);
        if (cached_.insert(sound.sampleId).second) Upload(sound);
        // The server scales by the cube of its volume; the library's linear mapping undoes that exactly, so
        // the 0 to 100 scale stays linear in amplitude.
        pa_operation* o = pa_context_play_sample(context_, sound.sampleId.c_str(), nullptr,
                                                 pa_sw_volume_from_linear(volume / 100.0), nullptr, nullptr);
        int error = o ? PA_OK : pa_context_errno(context_);
        if (o) pa_operation_unref(o);
        pa_threaded_mainloop_unlock(loop_);
        if (!o) Lost(error);
    }

private:
    static constexpr auto kFirstRetry = std::chrono::seconds(2);
    static constexpr auto kLastRetry = std::chrono::seconds(16);
    static constexpr pa_usec_t kServerWait = PA_USEC_PER_SEC;

    bool Connected() {
        if (context_) {
            pa_threaded_mainloop_lock(loop_);
            bool ready = pa_context_get_state(context_) == PA_CONTEXT_READY;
            int error = ready ? PA_OK : pa_context_errno(context_);
            pa_threaded_mainloop_unlock(loop_);
            if (ready) return true;
            Lost(error);
            return false;
        }
        auto now = std::chrono::steady_clock::now();
        if (tried_ && now < nextTry_) return false;
        tried_ = true;
        if (!loop_) {
            loop_ = pa_threaded_mainloop_new();
            if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
                pa_threaded_mainloop_free(loop_);
                loop_ = nullptr;
            }
            if (!loop_) {
                Lost(PA_ERR_INTERNAL);
                return false;
            }
        }
        pa_threaded_mainloop_lock(loop_);
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "ひそもり");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "hisomori");
        context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), nullptr, props);
        pa_proplist_free(props);
        int error = PA_ERR_INTERNAL;
        if (context_) {
            pa_context_set_state_callback(context_, Signal, loop_);
            if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
                bool inTime = WaitFor([&] {
                    pa_context_state_t state = pa_context_get_state(context_);
                    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
                });
                error = inTime ? pa_context_errno(context_) : PA_ERR_TIMEOUT;
            } else {
                error = pa_context_errno(context_);
            }
        }
        bool ready = context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
        if (ready) cached_.clear();
        pa_threaded_mainloop_unlock(loop_);
        if (!ready) {
            Lost(error);
            return false;
        }
        reported_ = false;
        retry_ = kFirstRetry;
        return true;
    }

    // Puts the sound into the server's cache, waiting until it is there: once per sound and connection. Its
    // properties go with every play of it. Called with the loop locked.
    void Upload(const Sound::Impl& sound) {
        if (sound.pcm.empty()) return;
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
        pa_proplist_sets(props, PA_PROP_EVENT_ID, sound.sampleId.c_str());
        pa_proplist_sets(props, PA_PROP_MEDIA_FILENAME, sound.path.c_str());
        pa_stream* s =
            pa_stream_new_with_proplist(context_, sound.sampleId.c_str(), &sound.spec, nullptr, props);
        pa_proplist_free(props);
        if (!s) return;
        pa_stream_set_state_callback(s, Signal, loop_);
        auto waitWhile = [&](pa_stream_state_t state) {
            WaitFor([&] {
                return pa_stream_get_state(s) != state || pa_context_get_state(context_) != PA_CONTEXT_READY;
            });
        };
        if (pa_stream_connect_upload(s, sound.pcm.size()) >= 0) {
            waitWhile(PA_STREAM_CREATING);
            if (pa_stream_get_state(s) == PA_STREAM_READY &&
                pa_stream_write(s, sound.pcm.data(), sound.pcm.size(), nullptr, 0, PA_SEEK_RELATIVE) >= 0 &&
                pa_stream_finish_upload(s) >= 0)
                waitWhile(PA_STREAM_READY);
        }
        pa_stream_set_state_callback(s, nullptr, nullptr);
        pa_stream_unref(s);
    }

    // Waits on the loop until done() holds, for a second at most: a server that takes the connection but
    // never answers (stopped, hung) must not hold the game. False when the time ran out. Called with the
    // loop locked.
    template <class Done>
    bool WaitFor(Done done) {
        struct Deadline {
            pa_threaded_mainloop* loop;
            bool passed = false;
        } deadline{loop_};
        pa_time_event* timer = pa_context_rttime_new(
            context_, pa_rtclock_now() + kServerWait,
            [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
                auto* d = static_cast<Deadline*>(data);
                d->passed = true;
                pa_threaded_mainloop_signal(d->loop, 0);
            },
            &deadline);
        bool inTime = true;
        while (!done()) {
            if (deadline.passed || !timer) {
                inTime = false;
                break;
            }
            pa_threaded_mainloop_wait(loop_);
        }
        if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
        return inTime;
    }

    // Called with the loop locked.
    void Disconnect() {
        if (!context_) return;
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    void Lost(int error) {
        if (context_) {
            pa_threaded_mainloop_lock(loop_);
            Disconnect();
            pa_threaded_mainloop_unlock(loop_);
        }
        nextTry_ = std::chrono::steady_clock::now() + retry_;
        retry_ = std::min<std::chrono::steady_clock::duration>(retry_ * 2, kLastRetry);
        if (reported_) return;
        reported_ = true;
        std::fprintf(stderr, "hisomori: no sound server (%s); playing without sound\n", pa_strerror(error));
    }

    static void Signal(pa_context*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }
    static void Signal(pa_stream*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }

    std::mutex lock_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    // The samples put into the cache on this connection, or tried.
    std::set<std::string> cached_;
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
    std::optional<std::pair<pa_sample_spec, std::string>> wave;
    bool loaded =
        ResourceFile::Load(path, &why, kMaxFileSize, [&](const std::string& bytes, std::string* reason) {
            wave = PcmWave(bytes);
            if (!wave) *reason = "is not a PCM WAV sound";
            return wave.has_value();
        });
    if (!loaded) {
        ReportBadFile(path, why);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    auto slash = path.rfind('/');
    impl->name = slash == std::string::npos ? path : path.substr(slash + 1);
    impl->spec = wave->first;
    impl->pcm = std::move(wave->second);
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
