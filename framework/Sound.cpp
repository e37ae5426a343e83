// Sound effects on Qt Multimedia, with a log of what played for the tests.
#include "framework/Sound.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <cstring>
#include <mutex>

namespace fw {

struct Sound::Impl {
    std::string path;
    std::string name;
    std::unique_ptr<QSoundEffect> effect;
};

namespace {

std::mutex& logLock() {
    static std::mutex m;
    return m;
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

// A RIFF/WAVE file with a PCM format chunk and a data chunk: what QSoundEffect plays.
bool IsPcmWave(const QByteArray& b) {
    if (b.size() < 12 || std::memcmp(b.constData(), "RIFF", 4) != 0 ||
        std::memcmp(b.constData() + 8, "WAVE", 4) != 0)
        return false;
    bool fmt = false, data = false;
    qsizetype pos = 12;
    while (pos + 8 <= b.size()) {
        const char* chunk = b.constData() + pos;
        uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= b.size()) {
            uint16_t format = le16(chunk + 8);
            uint16_t channels = le16(chunk + 10);
            uint16_t bits = le16(chunk + 22);
            fmt = format == 1 && channels >= 1 && channels <= 2 && (bits == 8 || bits == 16);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = size > 0 && pos + 8 + static_cast<qsizetype>(size) <= b.size();
        }
        pos += 8 + static_cast<qsizetype>(size) + (size & 1);
    }
    return fmt && data;
}

}  // namespace

Sound::Sound(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Sound::~Sound() = default;

Ref<Sound> Sound::Open(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    if (!IsPcmWave(f.read(qint64{16} * 1024 * 1024))) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    auto slash = path.rfind('/');
    impl->name = slash == std::string::npos ? path : path.substr(slash + 1);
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
        playLog().push_back({impl_->name, volume_});
    }
    // Without an output device there is nothing to play to; the log above still records the play.
    static const bool hasOutput = !QMediaDevices::defaultAudioOutput().isNull();
    if (!hasOutput) return;
    if (!impl_->effect) {
        impl_->effect = std::make_unique<QSoundEffect>();
        impl_->effect->setSource(QUrl::fromLocalFile(QString::fromStdString(impl_->path)));
    }
    impl_->effect->setVolume(static_cast<float>(volume_) / 100.0f);
    impl_->effect->play();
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
