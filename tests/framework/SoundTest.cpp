// Sound without a server, against one that never answers, and sound files that give none. The tests that
// record a server's output are in SoundOnServerTest.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "framework/Sound.h"
#include "tests/support/SoundAnalysis.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TestSoundServer.h"

using namespace std::chrono_literals;
namespace sa = sound_analysis;

namespace {

constexpr int kRate = TestSoundServer::kRate;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(SoundWithoutServer, PlaysSilentlySaysSoOnceAndUsesAServerThatComesLater) {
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
}

TEST(SoundWithoutServer, AServerThatNeverAnswersDoesNotHoldThePlay) {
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
}

TEST(SoundFile, AFileThatGivesNoSoundIsReportedOnceWithoutBlocking) {
    SoundFiles files;
    const std::string dir = files.Root();
    ASSERT_EQ(::mkfifo((dir + "/SilenceSnd.wav").c_str(), 0600), 0);
    std::ofstream(dir + "/OutSnd.wav") << "not a sound";
    std::filesystem::create_directory(dir + "/HitSnd.wav");
    for (const char* name : {"SilenceSnd.wav", "OutSnd.wav", "HitSnd.wav", "TestSnd.wav"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(fw::Sound::Open(dir + "/" + name).IsNil()) << name;
        EXPECT_TRUE(fw::Sound::Open(dir + "/" + name).IsNil()) << name;
        auto lines = Lines(::testing::internal::GetCapturedStderr());
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_NE(lines[0].find(std::string("\"") + name + "\""), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(dir), std::string::npos) << lines[0];
    }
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
