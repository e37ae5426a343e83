// Sound without a server, against one that never answers, and sound files that give none. The tests that
// record a server's output are in SoundOnServerTest.cpp.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "framework/Sound.h"
#include "framework/SoundMixer.h"
#include "tests/support/Eventually.h"
#include "tests/support/InFreshProcess.h"
#include "tests/support/PlayThenQuitProcess.h"
#include "tests/support/SoundAnalysis.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TestSoundServer.h"
#include "tests/support/WatchedFifo.h"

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
    InFreshProcess([&] {
        TestSoundServer server;  // its folder and settings, but not running yet
        SoundFiles files;
        std::optional<StderrCapture> err(std::in_place);
        auto beep = files.Tone("beep.wav", 1000, 50, 0.5);
        ASSERT_FALSE(beep.IsNil());
        for (int i = 0; i < 5; ++i) beep->Play();
        ASSERT_TRUE(Eventually([&] { return !err->Text().empty(); }))
            << "the missing server was not reported";
        for (int i = 0; i < 5; ++i) beep->Play();
        auto absent = Lines(err->Text());
        ASSERT_EQ(absent.size(), 1u) << err->Text();
        EXPECT_NE(absent[0].find("no sound server"), std::string::npos) << absent[0];

        ASSERT_TRUE(server.Start()) << server.ServerLog();
        ASSERT_TRUE(server.StartRecording());
        err.emplace();
        // Plays go on as the game's tick would make them; within a few seconds they are heard.
        int onsets = 0;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; onsets < 5 && std::chrono::steady_clock::now() - start < 15s; ++i) {
            std::this_thread::sleep_until(start + i * 200ms);
            beep->Play();
            onsets = sa::CountOnsets(sa::Envelope(server.Samples(), kRate / 200), 0.1, 8);
        }
        EXPECT_GE(onsets, 5) << "waiting 15 s for five plays to be heard on the server that came";
        EXPECT_TRUE(err->Text().empty()) << err->Text();
    });
}

namespace {

// A socket where the sound server's would be, in the test server's runtime folder, that counts the
// connections made to it and answers none.
class ConnectionCounter {
public:
    explicit ConnectionCounter(const std::string& runtimeDir) {
        std::filesystem::create_directories(runtimeDir + "/pulse");
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/pulse/native", runtimeDir.c_str());
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::listen(fd_, 16) == 0;
        if (listening_) thread_ = std::thread([this] { Accept(); });
    }
    ~ConnectionCounter() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int c : clients_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    bool Listening() const { return listening_; }
    int Count() const { return count_; }

private:
    void Accept() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            clients_.push_back(c);
            ++count_;
        }
    }
    int fd_ = -1;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::vector<int> clients_;
    std::thread thread_;
};

}  // namespace

// The game's idle sound is pure silence, played once a second for the whole run: it must cost nothing, so its
// plays connect to no server, and open or uncork no stream, yet they are played (and logged) as any other.
TEST(SoundSilent, ASilentSoundIsPlayedWithoutWakingTheOutput) {
    InFreshProcess([&] {
        TestSoundServer server;  // its runtime folder, where a counter takes the server's place
        ConnectionCounter counter(std::getenv("XDG_RUNTIME_DIR"));
        ASSERT_TRUE(counter.Listening());
        SoundFiles files;
        StderrCapture err;
        fw::Sound::KeepPlayLog(true);
        auto silence = files.Tone("SilenceSnd.wav", 1000, 100, 0.0);
        ASSERT_FALSE(silence.IsNil());
        for (int i = 0; i < 20; ++i) silence->Play();
        ASSERT_EQ(fw::Sound::PlayLog().size(), 20u) << "the silent plays were not played";
        // A play that woke the output would have connected within a few milliseconds.
        auto waited = std::chrono::steady_clock::now();
        while (counter.Count() == 0 && std::chrono::steady_clock::now() - waited < 1s)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(counter.Count(), 0) << "opening or playing the silent sound connected to the server";
        // The counter sees the connection that a sound with something in it makes.
        auto beep = files.Tone("beep.wav", 1000, 50, 0.5);
        ASSERT_FALSE(beep.IsNil());
        EXPECT_TRUE(Eventually([&] { return counter.Count() > 0; }))
            << "waiting for the connection of a sound that is heard";
    });
}

// Without a server that answers, plays try no connection of their own: one is tried again only on the
// schedule (2 s after the last was given up, then 4 s), where each play once tried one, a second apart.
TEST(SoundWithoutServer, PlaysTryNoConnectionOfTheirOwn) {
    InFreshProcess([&] {
        TestSoundServer server;  // its runtime folder, where a counter takes the server's place
        ConnectionCounter counter(std::getenv("XDG_RUNTIME_DIR"));
        ASSERT_TRUE(counter.Listening());
        SoundFiles files;
        StderrCapture err;
        auto beep = files.Tone("beep.wav", 1000, 50, 0.5);
        ASSERT_FALSE(beep.IsNil());
        // The first try, given up after a second, the second at 3 s, given up at 4 s; the third is due at 8 s.
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 65; ++i) {
            std::this_thread::sleep_until(start + i * 100ms);
            beep->Play();
        }
        EXPECT_GE(counter.Count(), 1) << "the output never tried the server";
        EXPECT_LE(counter.Count(), 2) << "connections tried in 6.5 s of plays every 100 ms";
    });
}

// A server binds its socket a moment before it listens: a try made in between is refused. After a change
// where the socket lives the schedule starts again from 2 s, so the server is found soon, not on the long
// schedule that the minutes without one had reached (8 s after the try at 7 s, then 16 s).
TEST(SoundWithoutServer, ASocketThatListensOnlyAMomentAfterItAppearsIsTriedAgainSoon) {
    InFreshProcess([&] {
        TestSoundServer server;  // its runtime folder, where this test plays the server
        const std::string folder = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/pulse";
        std::filesystem::create_directories(folder);
        SoundFiles files;
        StderrCapture err;
        auto start = std::chrono::steady_clock::now();
        auto beep = files.Tone("beep.wav", 1000, 50, 0.5);  // the output starts its tries
        ASSERT_FALSE(beep.IsNil());
        beep->Play();
        std::this_thread::sleep_until(start + 7s);  // tried at 0, 2 and 6 s; the next is due at 14 s

        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/native", folder.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(::listen(fd, 16), 0);
        auto listening = std::chrono::steady_clock::now();
        pollfd p{fd, POLLIN, 0};
        const bool tried = ::poll(&p, 1, 4000) == 1;
        ::close(fd);
        EXPECT_TRUE(tried) << "no connection within 4 s of the socket's listening; "
                           << std::chrono::duration<double>(std::chrono::steady_clock::now() - listening).count();
    });
}

// A server that takes clients but has no sink to give them a stream on (one still starting, or set up so):
// the refused stream ends the connection, not the game, is said once, and the server is tried on the slow
// schedule. Letting go of the connection once reported the failed stream's end a second time, inside the
// first report, and the process aborted in libpulse.
TEST(SoundOnAServerWithoutASink, PlaysOnSaysSoOnceAndEndsNothing) {
    if (!TestSoundServer::Wanted(TestSoundServer::Kind::PulseAudio))
        GTEST_SKIP() << "pulseaudio is not among HISOMORI_SOUND_SERVERS";
    InFreshProcess([&] {
        TestSoundServer server;  // its folders; the server here is started by hand, without a sink
        const std::string dir = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/sinkless";
        std::filesystem::create_directories(dir);
        const std::string socket = dir + "/native";
        pid_t pid = TestSoundServer::Spawn(
            {"setpriv", "--pdeathsig", "TERM", "env", "XDG_RUNTIME_DIR=" + dir, "pulseaudio", "-n",
             "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
             "--high-priority=no", "--log-level=error",
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket},
            -1, dir + "/pulseaudio.log");
        ASSERT_GT(pid, 0);
        ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        const bool up = Eventually([&] { return std::filesystem::exists(socket); });
        SoundFiles files;
        StderrCapture err;
        auto beep = files.Tone("beep.wav", 1000, 50, 0.5);
        if (up && !beep.IsNil()) {
            // Tried at once and again at 2 s.
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 35; ++i) {
                std::this_thread::sleep_until(start + i * 100ms);
                beep->Play();
            }
        }
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        ASSERT_TRUE(up) << "the sinkless server made no socket within 5 s";
        ASSERT_FALSE(beep.IsNil());
        auto said = Lines(err.Text());
        ASSERT_EQ(said.size(), 1u) << err.Text();
        EXPECT_NE(said[0].find("no sound server"), std::string::npos) << said[0];
    });
}

// The stream's format is the game's own, whatever file opens first: a sound of 8000 Hz opened first once made
// every later sound play through 8000 Hz, which cannot carry a 6000 Hz tone.
TEST(SoundFormat, TheFirstSoundOpenedDoesNotSetTheStreamsFormat) {
    if (!TestSoundServer::Wanted(TestSoundServer::RunKind()))
        GTEST_SKIP() << "no sound server among HISOMORI_SOUND_SERVERS";
    InFreshProcess([&] {
        TestSoundServer server;
        ASSERT_TRUE(server.Start()) << server.ServerLog();
        ASSERT_TRUE(server.StartRecording());
        SoundFiles files;
        sa::WriteTone(files.Root() + "/low.wav", 400, 100, 0.3, 8000);
        auto low = fw::Sound::Open(files.Root() + "/low.wav");
        ASSERT_FALSE(low.IsNil());
        auto high = files.Tone("high.wav", 6000, 100, 0.5);
        ASSERT_FALSE(high.IsNil());
        size_t from = server.Samples().size();
        double strongest = 0.0;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; strongest < 0.3 && std::chrono::steady_clock::now() - start < 10s; ++i) {
            std::this_thread::sleep_until(start + i * 200ms);
            high->Play();
            auto rec = server.Samples();
            for (size_t at = from; at + kRate / 50 <= rec.size(); at += kRate / 200)
                strongest = std::max(strongest, sa::ToneAmplitude(rec, at, kRate / 50, 6000, kRate));
        }
        EXPECT_GE(strongest, 0.3) << "the 6000 Hz tone was not heard within 10 s\n" << server.ServerLog();
    });
}

// Once nothing sounds, the stream stops costing the server anything: PulseAudio's is closed, PipeWire's corked
// (a stream that stays open and running keeps the server waking for every request).
class SoundIdleStream : public ::testing::TestWithParam<TestSoundServer::Kind> {};

TEST_P(SoundIdleStream, IsClosedOrCorkedSoonAfterTheLastSound) {
    if (!TestSoundServer::Wanted(GetParam()))
        GTEST_SKIP() << TestSoundServer::Name(GetParam()) << " is not among HISOMORI_SOUND_SERVERS";
    InFreshProcess([&] {
        TestSoundServer server(GetParam());
        ASSERT_TRUE(server.Start()) << server.ServerLog();
        // The streams that run on the server: "Corked: no" for each.
        auto running = [] {
            std::string out;
            if (FILE* p = ::popen("pactl list sink-inputs 2>/dev/null", "r")) {
                char buf[4096];
                for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
                ::pclose(p);
            }
            int count = 0;
            for (size_t at = 0; (at = out.find("Corked: no", at)) != std::string::npos; ++at) ++count;
            return count;
        };
        SoundFiles files;
        auto tone = files.Tone("long.wav", 500, 3000, 0.3);
        ASSERT_FALSE(tone.IsNil());
        bool seen = false;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; !seen && std::chrono::steady_clock::now() - start < 10s; ++i) {
            std::this_thread::sleep_until(start + i * 500ms);
            tone->Play();
            seen = running() > 0;
        }
        ASSERT_TRUE(seen) << "waiting 10 s for the stream of a sounding tone to run\n" << server.ServerLog();
        auto last = std::chrono::steady_clock::now();
        bool stopped = false;
        while (!stopped && std::chrono::steady_clock::now() - last < 10s) {
            std::this_thread::sleep_for(50ms);
            stopped = running() == 0;
        }
        EXPECT_TRUE(stopped) << "waiting 10 s after the last 3 s tone for the stream to close or cork";
    });
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundIdleStream,
                         ::testing::Values(TestSoundServer::Kind::PulseAudio,
                                           TestSoundServer::Kind::PipeWire),
                         [](const auto& info) { return std::string(TestSoundServer::Name(info.param)); });

// A server that takes the connection but never answers: the plays return at once, the connection is given up
// after a second and said once, and once the server answers again the plays are heard.
class SoundOnAHungServer : public ::testing::TestWithParam<TestSoundServer::Kind> {};

TEST_P(SoundOnAHungServer, HoldsNoPlayIsGivenUpAfterASecondAndIsHeardOnceItAnswers) {
    if (!TestSoundServer::Wanted(GetParam()))
        GTEST_SKIP() << TestSoundServer::Name(GetParam()) << " is not among HISOMORI_SOUND_SERVERS";
    InFreshProcess([&] {
        TestSoundServer server(GetParam());
        ASSERT_TRUE(server.Start()) << server.ServerLog();
        ASSERT_TRUE(server.StartRecording());
        server.Freeze(true);
        SoundFiles files;
        StderrCapture err;
        auto opened = std::chrono::steady_clock::now();
        auto beep = files.Tone("beep.wav", 1000, 50, 0.5);
        ASSERT_FALSE(beep.IsNil());
        std::chrono::steady_clock::duration longest{};
        std::string said;
        while (said.empty() && std::chrono::steady_clock::now() - opened < 5s) {
            auto t0 = std::chrono::steady_clock::now();
            beep->Play();
            longest = std::max(longest, std::chrono::steady_clock::now() - t0);
            std::this_thread::sleep_for(20ms);
            said = err.Text();
        }
        auto saidAfter = std::chrono::steady_clock::now() - opened;
        server.Freeze(false);
        // The old wait held the first play for a whole second.
        EXPECT_LT(longest, 100ms) << "a play waited on the server";
        ASSERT_EQ(Lines(said).size(), 1u) << said;
        EXPECT_NE(said.find("no sound server"), std::string::npos) << said;
        // The connection is given up after a second, not two.
        EXPECT_LT(saidAfter, 1800ms);

        // Plays go on as the game's idle sound would; within a few seconds of the answer they are heard.
        size_t from = server.Samples().size();
        auto answered = std::chrono::steady_clock::now();
        bool heard = false;
        while (!heard && std::chrono::steady_clock::now() - answered < 10s) {
            beep->Play();
            std::this_thread::sleep_for(100ms);
            heard = sa::Peak(server.Samples(), from) > 0.1;
        }
        EXPECT_TRUE(heard) << "nothing heard 10 s after the server answered again";
        EXPECT_LT(std::chrono::steady_clock::now() - answered, 3s);
        EXPECT_EQ(Lines(err.Text()).size(), 1u) << err.Text();
    });
}

// The end of the run waits a little for what still sounds, but a server that hangs right then cannot hold it.
TEST_P(SoundOnAHungServer, CannotHoldTheQuit) {
    if (!TestSoundServer::Wanted(GetParam()))
        GTEST_SKIP() << TestSoundServer::Name(GetParam()) << " is not among HISOMORI_SOUND_SERVERS";
    TestSoundServer server(GetParam());
    ASSERT_TRUE(server.Start()) << server.ServerLog();
    ASSERT_TRUE(server.StartRecording());
    SoundFiles files;
    files.Tone("warm.wav", 1000, 30, 0.3);
    files.Tone("last.wav", 700, 2000, 0.5);
    PlayThenQuitProcess program(files.Root() + "/warm.wav", files.Root() + "/last.wav");
    ASSERT_TRUE(program.Started());
    bool heard = Eventually([&] { return sa::Peak(server.Samples()) > 0.1; });

    server.Freeze(true);
    auto quit = std::chrono::steady_clock::now();
    EXPECT_TRUE(program.Quit());
    auto status = program.WaitEnded(5s);
    auto took = std::chrono::steady_clock::now() - quit;
    server.Freeze(false);
    ASSERT_TRUE(heard) << "the program's plays were not heard\n" << server.ServerLog();
    ASSERT_TRUE(status) << "the program did not end within 5 s of its quit";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    // A fifth of a second for what sounds, and the rest of the ending.
    EXPECT_LT(took, 1s);
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundOnAHungServer,
                         ::testing::Values(TestSoundServer::Kind::PulseAudio,
                                           TestSoundServer::Kind::PipeWire),
                         [](const auto& info) { return std::string(TestSoundServer::Name(info.param)); });

TEST(SoundFile, AFileThatGivesNoSoundIsReportedOnceWithoutBlocking) {
    SoundFiles files;
    const std::string dir = files.Root();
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

namespace {

// A WAV file's bytes with the given format fields and some frames of silence.
std::string Wave(uint16_t format, uint16_t channels, uint32_t rate, uint32_t byteRate, uint16_t blockAlign,
                 uint16_t bits) {
    std::string b;
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const uint32_t dataSize = 400;
    b += "RIFF";
    le(36 + dataSize, 4);
    b += "WAVEfmt ";
    le(16, 4);
    le(format, 2);
    le(channels, 2);
    le(rate, 4);
    le(byteRate, 4);
    le(blockAlign, 2);
    le(bits, 2);
    b += "data";
    le(dataSize, 4);
    b.append(dataSize, '\0');
    return b;
}

}  // namespace

// Each field of the format is checked before use: a rate of 0 once made the client library abort the game.
TEST(SoundFile, AHeaderWithAFieldOutOfRangeIsReportedOnceAndNeverPlays) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* said;
    };
    const Case cases[] = {
        {"RateZero.wav", Wave(1, 1, 0, 0, 2, 16), "sample rate of 0 Hz"},
        {"RateOne.wav", Wave(1, 1, 1, 2, 2, 16), "sample rate of 1 Hz"},
        {"RateJustLow.wav", Wave(1, 1, 3999, 7998, 2, 16), "sample rate of 3999 Hz (4000 to 192000"},
        {"RateJustHigh.wav", Wave(1, 2, 192001, 192001 * 4, 4, 16), "sample rate of 192001 Hz"},
        {"RateTooHigh.wav", Wave(1, 1, 400000, 800000, 2, 16), "sample rate of 400000 Hz"},
        {"NoChannels.wav", Wave(1, 0, 22050, 0, 0, 16), "0 channels"},
        {"ManyChannels.wav", Wave(1, 40, 22050, 22050 * 80, 80, 16), "40 channels"},
        {"OddBits.wav", Wave(1, 1, 22050, 22050 * 2, 2, 12), "12-bit"},
        {"WideBlock.wav", Wave(1, 1, 22050, 22050 * 2, 4, 16), "4 bytes a frame"},
        {"WrongByteRate.wav", Wave(1, 2, 22050, 22050, 4, 16), "22050 a second"},
        {"Float.wav", Wave(3, 1, 22050, 22050 * 4, 4, 32), "not a PCM WAV sound"},
    };
    SoundFiles files;
    for (const Case& c : cases) {
        std::ofstream(files.Root() + "/" + c.name, std::ios::binary) << c.bytes;
        StderrCapture err;
        EXPECT_TRUE(fw::Sound::Open(files.Root() + "/" + c.name).IsNil()) << c.name;
        EXPECT_TRUE(fw::Sound::Open(files.Root() + "/" + c.name).IsNil()) << c.name;
        auto lines = Lines(err.Text());
        ASSERT_EQ(lines.size(), 1u) << c.name << ": " << err.Text();
        EXPECT_NE(lines[0].find(std::string("\"") + c.name + "\""), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
    }
    // Formats within range open, whatever the stream's format: they are converted as they play.
    for (auto [name, bytes] : {std::pair{"Stereo8.wav", Wave(1, 2, 44100, 44100 * 2, 2, 8)},
                               std::pair{"Mono16.wav", Wave(1, 1, 8000, 16000, 2, 16)},
                               std::pair{"Lowest.wav", Wave(1, 1, 4000, 8000, 2, 16)},
                               std::pair{"Highest.wav", Wave(1, 2, 192000, 192000 * 4, 4, 16)}}) {
        std::ofstream(files.Root() + "/" + name, std::ios::binary) << bytes;
        EXPECT_FALSE(fw::Sound::Open(files.Root() + "/" + name).IsNil()) << name;
    }
}

namespace {

std::shared_ptr<const fw::SoundMixer::Clip> Clip(std::vector<int16_t> samples, uint32_t rate = 1000,
                                                 uint32_t channels = 1) {
    return std::make_shared<const fw::SoundMixer::Clip>(
        fw::SoundMixer::Clip{std::move(samples), rate, channels});
}

std::vector<int16_t> MixOnce(fw::SoundMixer& mixer, size_t frames) {
    std::vector<int16_t> out(frames * mixer.Channels(), 12345);
    if (!mixer.Mix(out.data(), frames)) out.clear();
    return out;
}

}  // namespace

TEST(SoundMixer, PlaysAddUpAtTheirVolumesAndSaturateInsteadOfWrapping) {
    struct Case {
        int16_t a;
        int32_t volumeA;
        int16_t b;
        int32_t volumeB;
        int16_t mixed;
    };
    const Case cases[] = {
        {10000, 100, 5000, 100, 15000},  {10000, 50, 0, 100, 5000},          {10000, 6, -10000, 25, -1900},
        {20000, 100, 20000, 100, 32767}, {-20000, 100, -20000, 100, -32768}, {32767, 100, 32767, 70, 32767},
        {-32768, 100, 1, 100, -32767},
    };
    for (const Case& c : cases) {
        fw::SoundMixer mixer(1000, 1);
        // Asked at one moment: plays asked apart keep their spacing, which a slow run would otherwise give.
        const auto asked = fw::SoundMixer::Clock::now();
        mixer.Start(Clip({c.a, c.a}), c.volumeA, asked);
        mixer.Start(Clip({c.b, c.b}), c.volumeB, asked);
        EXPECT_EQ(MixOnce(mixer, 2), (std::vector<int16_t>{c.mixed, c.mixed}))
            << c.a << "@" << c.volumeA << " + " << c.b << "@" << c.volumeB;
    }
}

TEST(SoundMixer, AClipPlaysOutOnceThenTheMixerIsIdle) {
    fw::SoundMixer mixer(1000, 1);
    EXPECT_TRUE(mixer.Idle());
    EXPECT_TRUE(MixOnce(mixer, 4).empty());
    mixer.Start(Clip({1, 2, 3, 4, 5, 6}), 100);
    EXPECT_FALSE(mixer.Idle());
    EXPECT_EQ(MixOnce(mixer, 4), (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_EQ(mixer.QuietTail(), 0u);
    EXPECT_EQ(MixOnce(mixer, 4), (std::vector<int16_t>{5, 6, 0, 0}));
    // Where the sound ended, so the output knows when the server has played it out.
    EXPECT_EQ(mixer.QuietTail(), 2u);
    EXPECT_TRUE(mixer.Idle());
    EXPECT_TRUE(MixOnce(mixer, 4).empty());
    // Volume 0 plays nothing at all.
    mixer.Start(Clip({1, 2}), 0);
    EXPECT_TRUE(mixer.Idle());
}

// After a stall, what was asked for meanwhile must not all sound at once.
TEST(SoundMixer, AfterAStallOnlyRecentPlaysSoundAndAtTheirOwnSpacing) {
    using std::chrono::milliseconds;
    auto now = fw::SoundMixer::Clock::now();
    fw::SoundMixer mixer(1000, 1);
    // Sounding when the stall began.
    mixer.Start(Clip(std::vector<int16_t>(500, 3000)), 100, now - milliseconds(5000));
    std::vector<int16_t> out(4);
    ASSERT_TRUE(mixer.Mix(out.data(), 4, now - milliseconds(5000)));
    for (int i = 0; i < 10; ++i) mixer.Start(Clip({1000, 1000}), 100, now - milliseconds(150 + i));
    mixer.Start(Clip({1000, 1000}), 100, now - milliseconds(60));
    mixer.Start(Clip({2000, 2000}), 100, now - milliseconds(57));
    out.assign(6, 0);
    ASSERT_TRUE(mixer.Mix(out.data(), 6, now));
    EXPECT_EQ(out, (std::vector<int16_t>{1000, 1000, 0, 2000, 2000, 0}));
    EXPECT_TRUE(mixer.Idle());
}

// Plays that waited while the stream opened are moved on by a time that can be far longer than their wait
// (the time since the connection was made, long ago): a play that comes after the move must still find them
// behind it, not minutes ahead, and the mixer must fall idle once all of them have sounded.
TEST(SoundMixer, APlayAfterTheOpenHoldsNoneOfThePlaysThatWaitedForIt) {
    using std::chrono::milliseconds;
    using std::chrono::minutes;
    auto now = fw::SoundMixer::Clock::now();
    for (auto by : {milliseconds(20), milliseconds(60), std::chrono::duration_cast<milliseconds>(minutes(10))}) {
        SCOPED_TRACE(testing::Message() << "moved on by " << by.count() << " ms");
        fw::SoundMixer mixer(1000, 1);
        mixer.Start(Clip({1000, 1000}), 100, now - milliseconds(30));
        mixer.Start(Clip({2000, 2000}), 100, now - milliseconds(20));
        mixer.Postpone(by, now);
        mixer.Start(Clip({4000}), 100, now + milliseconds(5));
        std::vector<int16_t> out(40, 12345);
        ASSERT_TRUE(mixer.Mix(out.data(), out.size(), now + milliseconds(5)));
        std::vector<int16_t> expected(40, 0);
        // The two waiting plays keep their 10 ms spacing and end at the move; the new one follows 5 ms after.
        expected[0] = expected[1] = 1000;
        expected[10] = expected[11] = 2000;
        expected[15] = 4000;
        EXPECT_EQ(out, expected);
        EXPECT_TRUE(mixer.Idle()) << "a play is still waiting";
    }
}

// A play that comes while the mix runs ahead is laid into what was already mixed, from where the caller says
// the server reads; what was sounding goes on exactly where it was, neither repeated nor cut. The mix goes
// back no further than it remembers.
TEST(SoundMixer, ANewPlayIsLaidIntoWhatWasMixedAheadAndWhatSoundsGoesOn) {
    std::vector<int16_t> ramp(30);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(10 * (i + 1));
    struct Case {
        std::chrono::milliseconds ahead;
        size_t back, laidFrom;  // asked, and where the new play lands in the ramp
    };
    for (const Case c : {Case{std::chrono::milliseconds(10), 5, 3}, Case{std::chrono::milliseconds(3), 5, 5}}) {
        SCOPED_TRACE(testing::Message() << "back " << c.back << " with " << c.ahead.count() << " ms ahead");
        fw::SoundMixer mixer(1000, 1, c.ahead);
        mixer.Start(Clip(ramp), 100);
        EXPECT_EQ(MixOnce(mixer, 8), std::vector<int16_t>(ramp.begin(), ramp.begin() + 8));
        EXPECT_FALSE(mixer.Waiting());
        const auto asked = fw::SoundMixer::Clock::now();
        mixer.Start(Clip({1000, 2000, 3000}), 100, asked);
        EXPECT_TRUE(mixer.Waiting());
        const size_t back = std::min(c.back, mixer.Rewindable());
        std::vector<int16_t> out(back + 4, 0);
        ASSERT_TRUE(mixer.Mix(out.data(), out.size(), asked, c.back));
        std::vector<int16_t> expected(ramp.begin() + static_cast<std::ptrdiff_t>(c.laidFrom),
                                      ramp.begin() + static_cast<std::ptrdiff_t>(c.laidFrom + out.size()));
        for (int16_t i = 0; i < 3; ++i) expected[static_cast<size_t>(i)] += static_cast<int16_t>(1000 * (i + 1));
        EXPECT_EQ(out, expected);
        // The ramp goes on after the end of the rewrite.
        EXPECT_EQ(MixOnce(mixer, 2), (std::vector<int16_t>{ramp[c.laidFrom + out.size()],
                                                            ramp[c.laidFrom + out.size() + 1]}));
    }
}

// Written far ahead, a pause in the mixing shorter than what was written plus the late limit is no stall:
// what sounds goes on. A longer one (the stream ran dry) drops it, and a play laid into what was written
// before the pause (the server, stalled, may still hold it) comes out alone, not over what sounded then.
TEST(SoundMixer, WhatSoundsIsDroppedOnlyAfterAGapLongerThanWhatWasWrittenAhead) {
    using std::chrono::milliseconds;
    auto now = fw::SoundMixer::Clock::now();
    fw::SoundMixer mixer(1000, 1, milliseconds(200));
    mixer.Start(Clip(std::vector<int16_t>(100, 500)), 100, now);
    std::vector<int16_t> out(4, 0);
    ASSERT_TRUE(mixer.Mix(out.data(), 4, now));
    now += fw::SoundMixer::kLatePlay + milliseconds(190);
    EXPECT_TRUE(mixer.Mix(out.data(), 4, now)) << "dropped after a gap within what was written ahead";
    EXPECT_EQ(out, std::vector<int16_t>(4, 500));
    now += fw::SoundMixer::kLatePlay + milliseconds(210);
    mixer.Start(Clip({1000, 1000}), 100, now);
    ASSERT_TRUE(mixer.Mix(out.data(), 4, now, 3));
    EXPECT_EQ(out, (std::vector<int16_t>{1000, 1000, 0, 0})) << "what sounded before the stream ran dry";
    EXPECT_TRUE(mixer.Idle()) << "still sounding after the stream ran dry";
}

TEST(SoundMixer, AClipOfAnotherFormatIsConvertedToTheStreams) {
    struct Case {
        const char* what;
        uint32_t mixRate, mixChannels;
        std::shared_ptr<const fw::SoundMixer::Clip> clip;
        std::vector<int16_t> mixed;
    };
    const Case cases[] = {
        {"mono to stereo", 1000, 2, Clip({100, -200}), {100, 100, -200, -200}},
        {"stereo to mono", 1000, 1, Clip({100, 300, -200, -400}, 1000, 2), {200, -300}},
        {"half the rate", 1000, 1, Clip({0, 100, 200}, 500), {0, 50, 100, 150, 200, 100}},
        {"twice the rate", 1000, 1, Clip({0, 1, 2, 3, 4, 5}, 2000), {0, 2, 4}},
    };
    for (const Case& c : cases) {
        fw::SoundMixer mixer(c.mixRate, c.mixChannels);
        mixer.Start(c.clip, 100);
        std::vector<int16_t> all;
        for (auto part = MixOnce(mixer, 2); !part.empty(); part = MixOnce(mixer, 2))
            all.insert(all.end(), part.begin(), part.end());
        while (!all.empty() && all.back() == 0 && all.size() > c.mixed.size()) all.pop_back();
        EXPECT_EQ(all, c.mixed) << c.what;
    }
}

// Plays come from the game's thread while the sound thread mixes: each is mixed exactly once.
TEST(SoundMixer, PlaysHandedOverFromOtherThreadsWhileItMixesAreEachMixedOnce) {
    constexpr int kThreads = 4, kPlays = 300;
    fw::SoundMixer mixer(1000, 1);
    auto click = Clip({1});
    // One moment for every play and mix, so none is late however slowly the threads run.
    const auto at = fw::SoundMixer::Clock::now();
    std::atomic<int> started{0}, mixed{0};
    std::vector<std::thread> players;
    for (int t = 0; t < kThreads; ++t)
        players.emplace_back([&] {
            for (int i = 0; i < kPlays; ++i) {
                // A few plays wait at a time, well below the mixer's limit.
                while (started.load() - mixed.load() >= 16) std::this_thread::yield();
                started.fetch_add(1);
                mixer.Start(click, 100, at);
            }
        });
    int total = 0;
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (total < kThreads * kPlays && std::chrono::steady_clock::now() < deadline) {
        int16_t out = 0;
        if (mixer.Mix(&out, 1, at)) total += out;
        mixed.store(total);
    }
    for (auto& p : players) p.join();
    EXPECT_EQ(total, kThreads * kPlays);
}
