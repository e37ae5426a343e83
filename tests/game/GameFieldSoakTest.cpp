// Thousands of seeded games with random clicks, starts and wind levels, checking the rules' invariants each
// tick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "framework/Numbers.h"
#include "tests/game/GameFieldSupport.h"
#include "tests/support/InFreshProcess.h"

namespace {

using Phase = GameField::Phase;

const std::set<std::pair<int32_t, int32_t>> kSteps = {
    {Phase::PhaseIntro, Phase::PhaseIntro},       {Phase::PhaseIntro, Phase::PhaseReady},
    {Phase::PhaseReady, Phase::PhaseReady},       {Phase::PhaseCountdown, Phase::PhaseCountdown},
    {Phase::PhaseCountdown, Phase::PhasePlaying}, {Phase::PhasePlaying, Phase::PhasePlaying},
    {Phase::PhasePlaying, Phase::PhaseFound},     {Phase::PhasePlaying, Phase::PhaseTimeOut},
    {Phase::PhaseFound, Phase::PhaseGameOver},    {Phase::PhaseTimeOut, Phase::PhaseGameOver},
    {Phase::PhaseGameOver, Phase::PhaseReady},
};

class GameFieldSoak : public FieldTest {
protected:
    void RunSeededGames(uint64_t seed, int kGames, bool makePicture);
};

}  // namespace

void GameFieldSoak::RunSeededGames(uint64_t seed, int kGames, bool makePicture) {
    // Thousands of ticks a second would start hundreds of overlapping sounds on a sound server and only slow
    // the rules down; the sound is heard in tests of its own, so here no server answers. The process keeps
    // the connection of its first play, so this holds only in a fresh process (the tests below run in one).
    ::setenv("PULSE_SERVER", "unix:/nonexistent/hisomori-no-sound-server", 1);
    std::mt19937_64 chance(seed);
    fw::SetRndSource([&chance] { return static_cast<double>(chance() >> 11) * 0x1.0p-53; });
    std::mt19937 player(static_cast<uint32_t>(seed));
    auto roll = [&player](int n) { return static_cast<int>(player() % static_cast<uint32_t>(n)); };

    auto w = fw::New<FieldWindow>();
    w->makePicture = makePicture;
    w->Construct();
    FieldProbe& f = *w->field;

    int ended = 0, readies = 0, finds = 0, timeouts = 0;
    int64_t ticks = 0;
    while (ended < kGames && ticks < int64_t{kGames} * 2000) {
        if (f.IsGameReady()) {
            // Levels beyond 0 to 9 act as the nearest end.
            static const int32_t kLevels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, -3};
            f.SetGameLevel(kLevels[roll(12)]);
            if (roll(3) == 0) {
                w->events.clear();
                f.GameStart();
                ASSERT_EQ(w->events, Events{"status 0"});
                ASSERT_EQ(f.GamePhase, Phase::PhaseCountdown);
            }
        } else if (roll(50) == 0) {
            int32_t phase = f.GamePhase;
            w->events.clear();
            f.GameStart();
            ASSERT_TRUE(w->events.empty());
            ASSERT_EQ(f.GamePhase, phase);
        }
        if (roll(12) == 0) f.Event_MouseDown(roll(388), roll(260));
        if (roll(4000) == 0) f.SetSoundVolume(roll(10));

        int32_t before = f.GamePhase;
        Events e = w->Tick();
        ++ticks;
        int32_t after = f.GamePhase;
        ASSERT_TRUE(kSteps.count({before, after})) << before << " -> " << after << " at tick " << ticks;

        bool ready =
            (before == Phase::PhaseGameOver || before == Phase::PhaseIntro) && after == Phase::PhaseReady;
        Events expected;
        if (ready) expected.push_back("status 1");
        expected.push_back("remain " + std::to_string((f.GameRemain + 9) / 10));
        ASSERT_EQ(e, expected) << "tick " << ticks;
        if (ready) ++readies;
        if (before == Phase::PhaseGameOver) ++ended;
        if (after == Phase::PhaseFound && before == Phase::PhasePlaying) ++finds;
        if (after == Phase::PhaseTimeOut) ++timeouts;

        ASSERT_GE(f.GameRemain, 0);
        ASSERT_LE(f.GameRemain, 1500);
        ASSERT_EQ(f.TestIndex, -1);
        ASSERT_GE(f.TargetIndex, 0);
        ASSERT_LE(f.TargetIndex, 95);
        ASSERT_GE(f.TargetDirection, 0);
        ASSERT_LE(f.TargetDirection, 3);
        ASSERT_GE(f.TargetTimimg, 0);
        ASSERT_LE(f.TargetTimimg, 10);
        for (int32_t v : f.PanelArrey) {
            ASSERT_GE(v, -20);
            ASSERT_LE(v, after == Phase::PhaseIntro ? 7 : 4);
        }
        bool playing = after == Phase::PhasePlaying || after == Phase::PhaseFound ||
                       after == Phase::PhaseTimeOut || after == Phase::PhaseGameOver;
        ASSERT_EQ(f.MouseCursor().IsNil(), !playing) << "tick " << ticks;
        if (after == Phase::PhaseGameOver) {
            ASSERT_LT(f.PanelArrey[f.TargetIndex], 0);
        }
        if (ticks % 1000 == 0) fw::Sound::ClearPlayLog();
    }
    fw::SetRndSource(nullptr);
    RecordProperty("ticks", std::to_string(ticks));
    RecordProperty("finds", std::to_string(finds));
    EXPECT_EQ(ended, kGames);
    // One ready for the intro, then one for each game's end.
    EXPECT_EQ(readies, ended + 1);
    EXPECT_EQ(finds + timeouts, ended);
    EXPECT_GT(finds, 0);
    EXPECT_GT(timeouts, 0);
    w->Close();
}

// The rules alone: without a picture a tick costs little, so many games fit.
TEST_F(GameFieldSoak, SeededGamesKeepEveryInvariant) {
    InFreshProcess([&] { RunSeededGames(20120519, 15000, false); });
}

// The same with every tick drawn, fewer games since each tick repaints the whole board.
TEST_F(GameFieldSoak, SeededGamesKeepEveryInvariantWhileDrawn) {
    InFreshProcess([&] { RunSeededGames(1603, 400, true); });
}
