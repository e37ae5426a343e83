// A sound effect loaded from a file, played at a volume from 0 to 100.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Ref.h"

namespace fw {

class Sound {
public:
    struct Impl;
    explicit Sound(std::unique_ptr<Impl> impl);
    ~Sound();

    // The sound in a WAV file (PCM); nil when the file is missing, not a plain file or not such a sound.
    // Each file that fails is reported once on standard error, however often it is asked for again.
    static Ref<Sound> Open(const std::string& path);

    int32_t Volume() const { return volume_; }
    void Volume(int32_t v);
    // Starts the sound at its volume, mixed with whatever else sounds; returns at once, whatever the sound
    // server does. Without a server it plays nothing and says so once; a server that appears later is used
    // from then on. A play that cannot start within about a tenth of a second is dropped.
    void Play();
    // The file name the sound came from.
    std::string Name() const;

    // What played, in order, with the volume at the time: kept only while turned on, for tests that
    // check sound without listening to it.
    struct PlayRecord {
        std::string name;
        int32_t volume;
    };
    static void KeepPlayLog(bool keep);
    static std::vector<PlayRecord> PlayLog();
    static void ClearPlayLog();

private:
    std::unique_ptr<Impl> impl_;
    int32_t volume_ = 100;
};

}  // namespace fw
