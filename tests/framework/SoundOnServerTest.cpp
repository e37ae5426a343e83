// Sound on real servers of the test's own, PulseAudio and PipeWire, heard by recording the server's output.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/Sound.h"
#include "tests/support/InFreshProcess.h"
#include "tests/support/SoundAnalysis.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/SoundServerRelay.h"
#include "tests/support/TestSoundServer.h"

using namespace std::chrono_literals;
namespace sa = sound_analysis;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = TestSoundServer::kRate;
static_assert(SoundFiles::kRate == kRate);

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The strongest amplitude of a tone in any 20 ms of the recording from `from` on.
double StrongestTone(const std::vector<int16_t>& rec, size_t from, double freq) {
    double best = 0.0;
    for (size_t at = from; at + kRate / 50 <= rec.size(); at += kRate / 200)
        best = std::max(best, sa::ToneAmplitude(rec, at, kRate / 50, freq, kRate));
    return best;
}

class SoundOnServer : public ::testing::TestWithParam<TestSoundServer::Kind> {
protected:
    SoundOnServer() : server(GetParam()) {}
    TestSoundServer server;
    SoundFiles files;

    void SetUp() override {
        if (!TestSoundServer::Wanted(GetParam()))
            GTEST_SKIP() << TestSoundServer::Name(GetParam()) << " is not among HISOMORI_SOUND_SERVERS";
    }
    // The process has one connection to the sound server, with its retries and its one report: each test
    // meets the server in a fresh process, as a program just started does.
    void StartServer() {
        ASSERT_TRUE(server.Start()) << server.ServerLog();
        ASSERT_TRUE(server.StartRecording()) << server.ServerLog();
    }

    // The server, reached through a relay that sees what passes. It passes no descriptors, so it carries only a
    // connection without shared memory, as the game's.
    std::unique_ptr<SoundServerRelay> relay;
    void StartServerBehindARelay() {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        relay = std::make_unique<SoundServerRelay>(files.Root() + "/relay", server.Socket());
        ASSERT_TRUE(relay->Listening());
        ::setenv("PULSE_SERVER", relay->Address().c_str(), 1);
    }

    // Plays the sound every 100 ms, as the game's tick would, until the recording holds its tone from `from`
    // on; gives up after the bound. Returns when it was heard, measured from `since`; also when each play
    // started and how long it took, through `onPlay`.
    std::optional<double> PlayUntilHeard(const fw::Ref<fw::Sound>& sound, double freq, size_t from,
                                         Clock::time_point since, std::chrono::seconds bound,
                                         const std::function<void(Clock::duration)>& onPlay = {}) {
        auto start = Clock::now();
        for (int i = 0; Clock::now() - start < bound; ++i) {
            std::this_thread::sleep_until(start + i * 100ms);
            auto before = Clock::now();
            sound->Play();
            if (onPlay) onPlay(Clock::now() - before);
            if (StrongestTone(server.Samples(), from, freq) > 0.1) return Seconds(Clock::now() - since);
        }
        return std::nullopt;
    }

    // A connection that carries sound, whenever the sound back end makes it: a quiet tone of its own is
    // played until it is heard. Returns where the recording stands once it has died away.
    size_t Connect() {
        auto hello = files.Tone("hello.wav", 300, 30, 0.2);
        EXPECT_FALSE(hello.IsNil());
        EXPECT_TRUE(PlayUntilHeard(hello, 300, server.Samples().size(), Clock::now(), 10s))
            << "nothing was heard on the server\n"
            << server.ServerLog();
        return server.RecordFor(0.3).size();
    }

    // Two tones of 300 ms that the recording tells apart by their pitch, 440 and 1320 Hz.
    void LowAndHigh(fw::Ref<fw::Sound>& low, fw::Ref<fw::Sound>& high) {
        low = files.Tone("low.wav", 440, 300, 0.4);
        high = files.Tone("high.wav", 1320, 300, 0.4);
        ASSERT_FALSE(low.IsNil());
        ASSERT_FALSE(high.IsNil());
    }

    // Plays clicks 100 ms apart into a hum that sounds all along; `mark` runs just before the first click and
    // 100 ms after the last, and `seconds` is the time between.
    void ClicksIntoAHum(int plays, const std::function<void()>& mark, double& seconds) {
        auto hum = files.Tone("hum.wav", 440, 5000, 0.2);
        auto click = files.Tone("click.wav", 1500, 30, 0.3);
        ASSERT_FALSE(hum.IsNil());
        ASSERT_FALSE(click.IsNil());
        Connect();
        size_t from = server.Samples().size();
        ASSERT_TRUE(PlayUntilHeard(hum, 440, from, Clock::now(), 5s)) << "the hum was not heard";
        mark();
        auto start = Clock::now();
        for (int i = 0; i < plays; ++i) {
            std::this_thread::sleep_until(start + i * 100ms);
            click->Play();
        }
        std::this_thread::sleep_until(start + plays * 100ms);
        mark();
        seconds = Seconds(Clock::now() - start);
    }
};

}  // namespace

TEST_P(SoundOnServer, ASoundPlayedAgainAndAgainIsHeardEveryTime) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        auto beep = files.Tone("beep.wav", 1000, 30, 0.5);
        ASSERT_FALSE(beep.IsNil());
        size_t from = Connect();
        auto start = Clock::now();
        std::vector<Clock::duration> gaps;
        auto last = start;
        for (int i = 0; i < 30; ++i) {
            std::this_thread::sleep_until(start + i * 150ms);
            beep->Play();
            auto now = Clock::now();
            if (i > 0) gaps.push_back(now - last);
            last = now;
        }
        auto recording = server.RecordFor(0.5);
        // In 5 ms windows, a new onset needs 20 ms of quiet after a 30 ms beep. A busy machine may start a
        // play so late that it follows the next one closely and the two sound as one: such pairs may count
        // once.
        int merged = 0;
        for (auto gap : gaps) merged += gap < 70ms ? 1 : 0;
        ASSERT_LE(merged, 5) << "the machine was too busy to space the plays";
        std::vector<int16_t> since(recording.begin() + static_cast<std::ptrdiff_t>(from), recording.end());
        int onsets = sa::CountOnsets(sa::Envelope(since, kRate / 200), 0.1, 4);
        EXPECT_LE(onsets, 30);
        EXPECT_GE(onsets, 30 - merged);
    });
}

TEST_P(SoundOnServer, EachVolumeStepSoundsAtItsShareOfTheFullAmplitude) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        auto tone = files.Tone("tone.wav", 500, 150, 0.8);
        ASSERT_FALSE(tone.IsNil());
        Connect();
        // The sound player's steps, then sound off.
        for (int volume : {100, 70, 50, 35, 25, 17, 12, 8, 6, 0}) {
            size_t from = server.Samples().size();
            tone->Volume(volume);
            tone->Play();
            double peak = sa::Peak(server.RecordFor(0.4), from);
            double expected = 0.8 * volume / 100.0;
            EXPECT_NEAR(peak, expected, 0.1 * expected + 0.002) << "volume " << volume;
        }
    });
}

TEST_P(SoundOnServer, TwoDifferentSoundsAtOnceAreBothHeard) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        fw::Ref<fw::Sound> low, high;
        ASSERT_NO_FATAL_FAILURE(LowAndHigh(low, high));
        size_t from = Connect();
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

// After a quiet spell the first play starts the stream again, and a second one a moment later comes before
// the server has begun to read it: it is laid in beside the first, not held for the server's next request
// and then dropped as late.
TEST_P(SoundOnServer, ASecondSoundJustAfterTheFirstAfterAQuietSpellIsHeardToo) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        fw::Ref<fw::Sound> low, high;
        ASSERT_NO_FATAL_FAILURE(LowAndHigh(low, high));
        Connect();
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            // Long enough for the stream to be corked or closed after the sound before.
            server.RecordFor(1.5);
            size_t from = server.Samples().size();
            low->Play();
            std::this_thread::sleep_for(2ms);
            high->Play();
            auto recording = server.RecordFor(0.8);
            EXPECT_GT(StrongestTone(recording, from, 440), 0.3) << "the first sound";
            EXPECT_GT(StrongestTone(recording, from, 1320), 0.3) << "the second sound";
        }
    });
}

// A server that hangs for 5 s while the game's tick plays on: no play holds the tick, the sound comes back
// within a second of the server's return, and what was played meanwhile does not come out at once, louder
// than one play. Once with only a sound heard before, once with a sound first played during the hang too,
// which must be heard after it.
TEST_P(SoundOnServer, AServerStoppedForFiveSecondsHoldsNoTickAndComesBackAtTheNormalLevel) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        auto tick = files.Tone("tick.wav", 1000, 50, 0.5);
        auto fresh = files.Tone("fresh.wav", 1500, 50, 0.5);
        ASSERT_FALSE(tick.IsNil());
        ASSERT_FALSE(fresh.IsNil());
        Connect();
        for (bool firstPlayDuringTheHang : {false, true}) {
            SCOPED_TRACE(firstPlayDuringTheHang ? "a sound first played during the hang"
                                                : "known sounds only");
            size_t from = server.Samples().size();
            ASSERT_TRUE(PlayUntilHeard(tick, 1000, from, Clock::now(), 10s));
            double normal = sa::Peak(server.RecordFor(0.3), from);

            Clock::duration longest{};
            auto measure = [&](Clock::duration d) { longest = std::max(longest, d); };
            server.Freeze(true);
            size_t frozenAt = server.Samples().size();
            auto start = Clock::now();
            for (int i = 0; i < 50; ++i) {
                std::this_thread::sleep_until(start + i * 100ms);
                auto before = Clock::now();
                (i == 10 && firstPlayDuringTheHang ? fresh : tick)->Play();
                measure(Clock::now() - before);
            }
            server.Freeze(false);
            auto back = Clock::now();
            size_t thawedAt = server.Samples().size();
            // The test's own plays after the hang wait 200 ms, past the 50 ms sound of the last play before
            // it and past what the hang held back, which comes out at once. Only what was recorded before the
            // first of them is measured for that: on a loaded machine the output may start two of them,
            // 100 ms apart, with delays that differ by more than 50 ms.
            std::this_thread::sleep_for(200ms);
            const size_t ownPlaysFrom = server.Samples().size();
            auto tickAgain = PlayUntilHeard(tick, 1000, thawedAt, back, 5s, measure);
            std::optional<double> freshAgain;
            if (firstPlayDuringTheHang) {
                std::this_thread::sleep_for(100ms);
                freshAgain = PlayUntilHeard(fresh, 1500, thawedAt, back, 5s, measure);
            }
            auto recording = server.RecordFor(0.5);

            EXPECT_LE(longest, 50ms) << "a play held the tick for "
                                     << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
                                     << " ms";
            ASSERT_TRUE(tickAgain) << "the sound heard before the hang was not heard again within 5 s";
            EXPECT_LE(*tickAgain, 1.0)
                << "the sound heard before the hang came back after " << *tickAgain << " s";
            if (firstPlayDuringTheHang) {
                ASSERT_TRUE(freshAgain) << "the sound first played during the hang was not heard within 5 s";
                // It is tried once the other sound is back, so its second counts from there.
                EXPECT_LE(*freshAgain - *tickAgain, 1.0) << "the sound first played during the hang came "
                                                         << *freshAgain - *tickAgain << " s after the other";
            }
            // What was played during the hang must not come out at once (the old back end let all of it out
            // together, at up to twice one play's level). PulseAudio, resuming after a stop, has been seen to
            // lay two plays over each other once, which this level cannot tell from that burst; there the
            // mixer's own test of what it drops after a stall stands for it.
            if (GetParam() == TestSoundServer::Kind::PipeWire) {
                EXPECT_LE(sa::Peak(recording, frozenAt, ownPlaysFrom), normal * 1.15 + 0.01)
                    << "one play peaks at " << normal;
            }
        }
    });
}

// PipeWire's graph alone stalls while a long sound plays, its PulseAudio service still answering, and goes on
// 50 ms after the output last asked where it reads: it then reads at once what it missed, often all that was
// written ahead. A sound played from then on is heard at once, not when the output next asks, a second later.
// Six times, as the graph catches up with more or less.
TEST_P(SoundOnServer, ASoundAfterTheServerCaughtUpWithAStallIsHeardAtOnce) {
    if (GetParam() != TestSoundServer::Kind::PipeWire) GTEST_SKIP() << "PulseAudio is one process";
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        auto tick = files.Tone("tick.wav", 1000, 50, 0.5);
        // Long enough to keep the stream playing on through the stall and after it.
        auto hum = files.Tone("hum.wav", 1500, 3000, 0.2);
        ASSERT_FALSE(tick.IsNil());
        ASSERT_FALSE(hum.IsNil());
        Connect();
        for (int round = 1; round <= 6; ++round) {
            SCOPED_TRACE("stall " + std::to_string(round));
            ASSERT_TRUE(PlayUntilHeard(hum, 1500, server.Samples().size(), Clock::now(), 10s))
                << "the hum was not heard";
            server.Freeze(true, "pipewire");
            // Past the second for which an answer counts, so this play asks.
            std::this_thread::sleep_for(1200ms);
            hum->Play();
            std::this_thread::sleep_for(50ms);
            server.Freeze(false, "pipewire");
            auto back = Clock::now();
            // What it catches up with, it reads in its first milliseconds back.
            std::this_thread::sleep_for(100ms);
            auto heard = PlayUntilHeard(tick, 1000, server.Samples().size(), back, 5s);
            ASSERT_TRUE(heard) << "the tick was not heard within 5 s of the graph's return";
            EXPECT_LE(*heard, 0.5) << "the tick was heard " << *heard << " s after the graph's return";
        }
    });
}

// The server ends at once (a crash) and a new one comes up 15 s later, long after the first tries to reach it:
// the next try on the slow schedule is then due 30 s after the crash.
TEST_P(SoundOnServer, AServerThatIsKilledAndComesBackIsHeardWithinThreeSecondsOfItsReturn) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        auto tick = files.Tone("tick.wav", 1000, 50, 0.5);
        ASSERT_FALSE(tick.IsNil());
        size_t from = Connect();
        ASSERT_TRUE(PlayUntilHeard(tick, 1000, from, Clock::now(), 10s));
        server.StopRecording();
        server.Kill();
        auto start = Clock::now();
        for (int i = 0; i < 150; ++i) {
            std::this_thread::sleep_until(start + i * 100ms);
            tick->Play();
        }
        ASSERT_TRUE(server.Start()) << server.ServerLog();
        auto back = Clock::now();
        ASSERT_TRUE(server.StartRecording());
        auto heard = PlayUntilHeard(tick, 1000, server.Samples().size(), back, 20s);
        ASSERT_TRUE(heard) << "not heard within 20 s of the server's return";
        EXPECT_LE(*heard, 3.0) << "heard " << *heard << " s after the server's return";
    });
}

// A play while another sound plays is not held behind what the output has written ahead of the server
// (0.4 s): it is heard within 100 ms, recording included.
TEST_P(SoundOnServer, APlayWhileAnotherSoundPlaysIsNotHeldBehindWhatWasWrittenAhead) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        auto hum = files.Tone("hum.wav", 1000, 3000, 0.3);
        auto click = files.Tone("click.wav", 1500, 60, 0.6);
        ASSERT_FALSE(hum.IsNil());
        ASSERT_FALSE(click.IsNil());
        Connect();
        size_t from = server.Samples().size();
        hum->Play();
        // The hum alone stays under half the full scale; with the click it goes over.
        auto firstAbove = [](const std::vector<int16_t>& rec, size_t start, double level) {
            for (size_t at = start; at < rec.size(); ++at)
                if (std::abs(rec[at]) > level * 32768) return at;
            return SIZE_MAX;
        };
        auto deadline = Clock::now() + 5s;
        size_t humHeard = SIZE_MAX;
        while (humHeard == SIZE_MAX && Clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
            humHeard = firstAbove(server.Samples(), from, 0.15);
        }
        ASSERT_NE(humHeard, SIZE_MAX) << "the first sound was not heard within 5 s";
        server.RecordFor(0.4);
        size_t before = server.Samples().size();
        auto clickAt = Clock::now();
        click->Play();
        std::optional<double> heard;
        while (!heard && Clock::now() - clickAt < 2s) {
            std::this_thread::sleep_for(200us);
            if (firstAbove(server.Samples(), before, 0.5) != SIZE_MAX)
                heard = std::chrono::duration<double, std::milli>(Clock::now() - clickAt).count();
        }
        ASSERT_TRUE(heard) << "the second sound was not heard within 2 s";
        EXPECT_LE(*heard, 100.0) << "the second sound was heard " << *heard << " ms after its play";
    });
}

// A short sound after a quiet spell (where the output may have closed its stream) is heard whole, from its
// first millisecond, each of four times.
TEST_P(SoundOnServer, AShortSoundAfterAQuietSpellIsHeardWhole) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        auto blip = files.Tone("blip.wav", 1000, 40, 0.5);
        ASSERT_FALSE(blip.IsNil());
        Connect();
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("play " + std::to_string(i + 1));
            server.RecordFor(1.0);
            size_t from = server.Samples().size();
            blip->Play();
            auto recording = server.RecordFor(0.4);
            // From the first to the last sample above a tenth of the tone's amplitude: 40 ms less the parts
            // of its 5 ms fades below that, about 39 ms; a stream whose start was dropped is 4 ms or more
            // shorter.
            size_t first = SIZE_MAX, last = 0;
            for (size_t at = from; at < recording.size(); ++at) {
                if (std::abs(recording[at]) < 0.05 * 32768) continue;
                first = std::min(first, at);
                last = at;
            }
            ASSERT_NE(first, SIZE_MAX) << "not heard";
            EXPECT_GE(1000.0 * static_cast<double>(last - first + 1) / kRate, 37.5)
                << "heard for " << 1000.0 * static_cast<double>(last - first + 1) / kRate << " ms of 40";
        }
    });
}

// What `pactl list` says of the server's one sink (sinks) or of this process's stream (sink-inputs).
static std::string Pactl(const char* what) {
    std::string text;
    FILE* out = ::popen((std::string("timeout 5 pactl list ") + what + " 2>&1").c_str(), "r");
    if (!out) return text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    if (::pclose(out) != 0) text.insert(0, "pactl failed: ");
    return text;
}

// A play into a running stream is laid a little after where the server last said it reads. PulseAudio's
// sink reads on ahead of what it plays by up to the latency it is configured with, a different part of it at
// each moment, so that latency must leave most of the room for a rewrite that arrives late: at most 10 ms
// (at 20 ms, a play now and then landed where the sink had read already and lost its start). PipeWire reads
// a period at a time whatever the stream asks; a stream that asks for less than 20 ms only makes its graph
// wake more often.
TEST_P(SoundOnServer, TheStreamAsksEachKindOfServerForTheLatencyThatSuitsIt) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        auto hum = files.Tone("hum.wav", 440, 3000, 0.2);
        ASSERT_FALSE(hum.IsNil());
        Connect();
        hum->Play();
        server.RecordFor(0.5);
        ASSERT_GT(StrongestTone(server.Samples(), 0, 440), 0.1) << "the sound was not heard";
        if (GetParam() == TestSoundServer::Kind::PulseAudio) {
            // "Latency: 2358 usec, configured 10023 usec"
            std::string text = Pactl("sinks");
            auto at = text.find("configured ");
            ASSERT_NE(at, std::string::npos) << text;
            double ms = std::atof(text.c_str() + at + 11) / 1000.0;
            EXPECT_GT(ms, 0.0) << text;
            EXPECT_LE(ms, 10.5) << "the sink reads up to " << ms << " ms ahead";
        } else {
            // node.latency = "442/22050"
            std::string text = Pactl("sink-inputs");
            auto at = text.find("node.latency = \"");
            ASSERT_NE(at, std::string::npos) << text;
            double frames = std::atof(text.c_str() + at + 16);
            auto slash = text.find('/', at);
            ASSERT_NE(slash, std::string::npos) << text;
            double ms = 1000.0 * frames / std::atof(text.c_str() + slash + 1);
            EXPECT_GE(ms, 19.5) << "the stream asks PipeWire for a period of " << ms << " ms";
        }
    });
}

// The times this process's sound thread has gone to sleep and been woken, or nothing if it does not run.
static std::optional<long> SoundThreadSleeps() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name != "hisomori-sound") continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
    }
    return std::nullopt;
}

// A play into a running stream wakes the sound thread once, and the server's requests for more a few times a
// second: nothing comes back for each play (shared memory would hand back the blocks a rewrite frees, in two
// more messages a play).
TEST_P(SoundOnServer, APlayIntoARunningStreamWakesTheSoundThreadOnce) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        std::vector<std::optional<long>> sleeps;
        const int plays = 30;
        double seconds = 0;
        ASSERT_NO_FATAL_FAILURE(ClicksIntoAHum(plays, [&] { sleeps.push_back(SoundThreadSleeps()); }, seconds));
        ASSERT_TRUE(sleeps.at(0) && sleeps.at(1)) << "no thread named hisomori-sound";
        const long woken = *sleeps[1] - *sleeps[0];
        // A request every 190 ms and a timing question a second come to about 6 a second.
        EXPECT_LE(woken, plays * 1.5 + seconds * 8)
            << plays << " plays in " << seconds << " s woke the sound thread " << woken << " times";
    });
}

// A request from the server for more rides on the next play, whose rewrite writes all it asked for: a write
// of its own would let the server, woken by it, take the sound thread's CPU once more.
TEST_P(SoundOnServer, ARequestForMoreGoesOutWithTheNextPlay) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServerBehindARelay());
        std::vector<long> blocks;
        const int plays = 30;
        double seconds = 0;
        ASSERT_NO_FATAL_FAILURE(ClicksIntoAHum(plays, [&] { blocks.push_back(relay->Blocks()); }, seconds));
        const long sent = blocks.at(1) - blocks.at(0);
        // Answered on their own, the 16 requests of these 3 s would add 16 blocks to the plays' 30; a busy
        // machine may hold a play past a request's wait now and then.
        EXPECT_GT(sent, 0) << "no block of sound passed the relay";
        EXPECT_LE(sent, plays + 6) << plays << " plays in " << seconds << " s sent " << sent << " blocks";
    });
}

// After a lone short sound the stream rests once the server has read it. On PipeWire that comes before the
// server asks for more, a good part of a second on: a play in the meantime would be laid into the running
// stream, later than where a stream that starts again begins. PulseAudio's stream, read only some 80 ms after
// it reopens, is closed at that request.
TEST_P(SoundOnServer, AfterALoneSoundTheStreamRests) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(StartServerBehindARelay());
        auto blip = files.Tone("blip.wav", 1000, 40, 0.5);
        ASSERT_FALSE(blip.IsNil());
        Connect();
        server.RecordFor(1.0);
        using Event = SoundServerRelay::Event;
        const size_t mark = relay->Events().size();
        blip->Play();
        // The sound's block, then what came until the stream rested.
        std::vector<Event> after;
        for (auto deadline = Clock::now() + 3s; Clock::now() < deadline; std::this_thread::sleep_for(5ms)) {
            auto events = relay->Events();
            auto block =
                std::find(events.begin() + static_cast<std::ptrdiff_t>(mark), events.end(), Event::Block);
            if (block == events.end()) continue;
            auto rest = std::find(block, events.end(), Event::Rest);
            if (rest == events.end()) continue;
            after.assign(block, rest + 1);
            break;
        }
        ASSERT_FALSE(after.empty()) << "the stream did not rest within 3 s of a lone sound";
        if (GetParam() == TestSoundServer::Kind::PipeWire) {
            EXPECT_EQ(std::count(after.begin(), after.end(), Event::Request), 0)
                << "the server asked for more before the stream was corked";
        }
    });
}

// The game's quit right after a sound's first play (the end sound of the first game, say): a program of its
// own plays as the tick does until told to quit, then plays the new sound and ends the way the game does.
TEST_P(SoundOnServer, APlayRightBeforeQuitIsHeard) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    files.Tone("warm.wav", 1000, 30, 0.3);
    files.Tone("last.wav", 700, 150, 0.5);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "play_then_quit";
    std::string warm = files.Root() + "/warm.wav", last = files.Root() + "/last.wav";
    std::vector<char*> argv{program.data(), warm.data(), last.data(), nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);

    auto deadline = Clock::now() + 10s;
    while (StrongestTone(server.Samples(), 0, 1000) < 0.1 && Clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    bool warmHeard = StrongestTone(server.Samples(), 0, 1000) >= 0.1;
    size_t from = server.RecordFor(0.3).size();
    EXPECT_EQ(::write(fds[1], "\n", 1), 1);
    ::close(fds[1]);
    int status = -1;
    deadline = Clock::now() + 10s;
    while (::waitpid(child, &status, WNOHANG) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    if (Clock::now() >= deadline) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the program did not quit within 10 s";
    }
    auto recording = server.RecordFor(0.5);
    ASSERT_TRUE(warmHeard) << "the program's plays were not heard\n" << server.ServerLog();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_GT(StrongestTone(recording, from, 700), 0.25) << "the last play was not heard";
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundOnServer,
                         ::testing::Values(TestSoundServer::Kind::PulseAudio,
                                           TestSoundServer::Kind::PipeWire),
                         [](const auto& info) { return std::string(TestSoundServer::Name(info.param)); });
