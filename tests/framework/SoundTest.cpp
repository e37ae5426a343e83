// Sound on a real PulseAudio server of the test's own, heard by recording the server's output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "framework/Sound.h"
#include "tests/support/InFreshProcess.h"
#include "tests/support/SoundAnalysis.h"
#include "tests/support/TestSoundServer.h"
#include "tests/support/WatchedFifo.h"

using namespace std::chrono_literals;
namespace sa = sound_analysis;

namespace {

constexpr int kRate = TestSoundServer::kRate;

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
    const std::string& Root() const { return root_; }
    fw::Ref<fw::Sound> Tone(const std::string& name, double freq, int ms, double amplitude) const {
        sa::WriteTone(root_ + "/" + name, freq, ms, amplitude, kRate);
        return fw::Sound::Open(root_ + "/" + name);
    }

private:
    std::string root_;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The process has one connection to the sound server, made at its first play and kept, with its retries and
// its one report: each test that plays meets the server as a program just started does, in a fresh process.
class SoundOnServer : public ::testing::Test {
protected:
    TestSoundServer server;
    SoundFiles files;
    void StartServer() {
        ASSERT_TRUE(server.Start()) << server.ServerLog();
        ASSERT_TRUE(server.StartRecording());
    }
};

}  // namespace

TEST_F(SoundOnServer, ASoundPlayedAgainAndAgainIsHeardEveryTime) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        auto beep = files.Tone("beep.wav", 1000, 30, 0.5);
        ASSERT_FALSE(beep.IsNil());
        // The first play connects and caches the sound; the interval counts from when it is done.
        beep->Play();
        auto start = std::chrono::steady_clock::now();
        std::vector<std::chrono::steady_clock::duration> gaps;
        auto last = start;
        for (int i = 1; i < 30; ++i) {
            std::this_thread::sleep_until(start + i * 150ms);
            beep->Play();
            auto now = std::chrono::steady_clock::now();
            gaps.push_back(now - last);
            last = now;
        }
        auto recording = server.RecordFor(0.5);
        // In 5 ms windows, a new onset needs 20 ms of quiet after a 30 ms beep. A busy machine may start a
        // play so late that it follows the next one closely and the two sound as one: such pairs may count
        // once.
        int merged = 0;
        for (auto gap : gaps) merged += gap < 70ms ? 1 : 0;
        ASSERT_LE(merged, 5) << "the machine was too busy to space the plays";
        int onsets = sa::CountOnsets(sa::Envelope(recording, kRate / 200), 0.1, 4);
        EXPECT_LE(onsets, 30);
        EXPECT_GE(onsets, 30 - merged);
    });
}

TEST_F(SoundOnServer, TheVolumeScalesTheAmplitudeAndZeroIsSilent) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        auto tone = files.Tone("tone.wav", 500, 150, 0.8);
        ASSERT_FALSE(tone.IsNil());
        struct Case {
            int volume;
            double peak;
        };
        std::vector<double> peaks;
        for (Case c : {Case{100, 0.8}, Case{70, 0.56}, Case{25, 0.2}, Case{0, 0.0}}) {
            size_t from = server.Samples().size();
            tone->Volume(c.volume);
            tone->Play();
            double peak = sa::Peak(server.RecordFor(0.4), from);
            EXPECT_NEAR(peak, c.peak, 0.02 + 0.05 * c.peak) << "volume " << c.volume;
            peaks.push_back(peak);
        }
        // The steps are linear in amplitude: 25 sounds at 25/70 of 70.
        EXPECT_NEAR(peaks[2] / peaks[1], 25.0 / 70.0, 0.04);
    });
}

TEST_F(SoundOnServer, TwoDifferentSoundsAtOnceAreBothHeard) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        auto low = files.Tone("low.wav", 440, 300, 0.4);
        auto high = files.Tone("high.wav", 1320, 300, 0.4);
        ASSERT_FALSE(low.IsNil());
        ASSERT_FALSE(high.IsNil());
        size_t from = server.Samples().size();
        low->Play();
        high->Play();
        auto recording = server.RecordFor(0.7);
        // Somewhere a tenth of a second holds both tones at their full amplitude: they were mixed.
        double both = 0.0;
        for (size_t at = from; at + kRate / 10 <= recording.size(); at += kRate / 40)
            both = std::max(both, std::min(sa::ToneAmplitude(recording, at, kRate / 10, 440, kRate),
                                           sa::ToneAmplitude(recording, at, kRate / 10, 1320, kRate)));
        EXPECT_GT(both, 0.3);
    });
}

TEST(SoundWithoutServer, PlaysSilentlySaysSoOnceAndUsesAServerThatComesLater) {
    InFreshProcess([&] {
        TestSoundServer server;  // its folder and settings, but not running yet
        SoundFiles files;
        auto beep = files.Tone("beep.wav", 1000, 50, 0.5);
        ASSERT_FALSE(beep.IsNil());
        ::testing::internal::CaptureStderr();
        for (int i = 0; i < 5; ++i) beep->Play();
        auto absent = Lines(::testing::internal::GetCapturedStderr());
        ASSERT_EQ(absent.size(), 1u);
        EXPECT_NE(absent[0].find("no sound server"), std::string::npos) << absent[0];

        ASSERT_TRUE(server.Start()) << server.ServerLog();
        ASSERT_TRUE(server.StartRecording());
        ::testing::internal::CaptureStderr();
        // Plays go on as the game's idle sound would; within a few seconds they are heard.
        for (int i = 0; i < 30; ++i) {
            beep->Play();
            std::this_thread::sleep_for(200ms);
        }
        auto recording = server.RecordFor(0.3);
        EXPECT_TRUE(::testing::internal::GetCapturedStderr().empty());
        EXPECT_GE(sa::CountOnsets(sa::Envelope(recording, kRate / 200), 0.1, 8), 5);
    });
}

TEST(SoundWithoutServer, AServerThatNeverAnswersDoesNotHoldThePlay) {
    InFreshProcess([&] {
        TestSoundServer server;
        ASSERT_TRUE(server.Start()) << server.ServerLog();
        server.Freeze(true);
        SoundFiles files;
        auto beep = files.Tone("beep.wav", 1000, 50, 0.5);
        ASSERT_FALSE(beep.IsNil());
        ::testing::internal::CaptureStderr();
        auto play = std::async(std::launch::async, [&] { beep->Play(); });
        bool returned = play.wait_for(10s) == std::future_status::ready;
        server.Freeze(false);  // lets a play that hangs go on, so the test ends either way
        play.wait();
        auto lines = Lines(::testing::internal::GetCapturedStderr());
        EXPECT_TRUE(returned) << "the play waited on the stopped server";
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("no sound server"), std::string::npos) << lines[0];
    });
}

TEST(SoundFile, AFileThatGivesNoSoundIsReportedOnceWithoutBlocking) {
    SoundFiles files;
    const std::string dir = files.Root();
    // An open that waits for a writer is let go by the watch and counted, so the test fails instead of
    // hanging.
    WatchedFifo fifo(dir + "/SilenceSnd.wav");
    ASSERT_TRUE(fifo.Made());
    std::ofstream(dir + "/OutSnd.wav") << "not a sound";
    std::filesystem::create_directory(dir + "/HitSnd.wav");
    for (const char* name : {"SilenceSnd.wav", "OutSnd.wav", "HitSnd.wav", "TestSnd.wav"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(fw::Sound::Open(dir + "/" + name).IsNil()) << name;
        EXPECT_TRUE(fw::Sound::Open(dir + "/" + name).IsNil()) << name;
        auto lines = Lines(::testing::internal::GetCapturedStderr());
        fifo.Beat();
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_NE(lines[0].find(std::string("\"") + name + "\""), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(dir), std::string::npos) << lines[0];
    }
    EXPECT_EQ(fifo.Blocked(), 0) << "opening the FIFO waited for a writer";
}

TEST(SoundLog, PlaysAreRecordedOnlyWhileTheLogIsOn) {
    SoundFiles files;
    auto beep = files.Tone("beep.wav", 1000, 20, 0.5);
    ASSERT_FALSE(beep.IsNil());
    beep->Volume(0);
    fw::Sound::KeepPlayLog(false);
    for (int i = 0; i < 3; ++i) beep->Play();
    EXPECT_TRUE(fw::Sound::PlayLog().empty());
    fw::Sound::KeepPlayLog(true);
    beep->Play();
    ASSERT_EQ(fw::Sound::PlayLog().size(), 1u);
    EXPECT_EQ(fw::Sound::PlayLog()[0].name, "beep.wav");
}
