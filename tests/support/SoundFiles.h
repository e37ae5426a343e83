// Test sounds written as WAV files into a folder of the test's own, removed with it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "framework/Sound.h"
#include "tests/support/SoundAnalysis.h"

class SoundFiles {
public:
    SoundFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hisomori-sounds-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
    }
    ~SoundFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    SoundFiles(const SoundFiles&) = delete;
    SoundFiles& operator=(const SoundFiles&) = delete;

    const std::string& Root() const { return root_; }
    // A sine tone at the test server's rate; its file is Root()/name.
    fw::Ref<fw::Sound> Tone(const std::string& name, double freq, int ms, double amplitude) const {
        sound_analysis::WriteTone(root_ + "/" + name, freq, ms, amplitude, kRate);
        return fw::Sound::Open(root_ + "/" + name);
    }

    static constexpr int kRate = 22050;

private:
    std::string root_;
};
