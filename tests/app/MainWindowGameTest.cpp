// A whole game on the main window by the real timer, and the order of one tick: rules, repaint, sounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/AboutWindow.h"
#include "framework/WindowList.h"
#include "framework/testsupport/TestInput.h"
#include "game/GameRemain.h"

using shell::Log;
using shell::Plays;
using shell::ShellTest;
using shell::ShownLevel;

namespace {

// The whole seconds that the gauge shows: its face against the full and the empty rows of its picture.
int32_t ShownSeconds(GameRemain& gauge) {
    auto pict = RemainPict();
    if (!pict) return -1;
    auto face = gauge.Graphics();
    for (int32_t seconds = 150; seconds > 0; --seconds) {
        int32_t x = 2 * seconds;  // the last column that this second fills
        if (pict->Graphics()->Pixel(x, 12) != pict->Graphics()->Pixel(x, 4) &&
            face->Pixel(x, 4) == pict->Graphics()->Pixel(x, 12))
            return seconds;
    }
    return 0;
}

}  // namespace

TEST_F(ShellTest, AWholeGameFromTheStartButtonToTheFoundInsect) {
    // Chance 0 lays every leaf down three ticks from rest, so nothing rustles before play, and the wind of
    // level 6 later blows only on leaf 0.
    rndFallback = 0.0;
    StartUp();
    Run([&] {
        auto w = Main();
        auto field = w->TheGameField();
        for (int tick = 1; tick <= 9; ++tick) {
            SCOPED_TRACE(tick);
            ASSERT_NO_FATAL_FAILURE(Tick());
            EXPECT_FALSE(field->IsGameReady());
            EXPECT_FALSE(w->StartButton()->RefButtonEnable());
            EXPECT_EQ(ShownLevel(*w->TheGameLevel()), 0);
        }
        ASSERT_NO_FATAL_FAILURE(Tick());
        EXPECT_TRUE(field->IsGameReady());
        EXPECT_TRUE(w->StartButton()->RefButtonEnable());
        EXPECT_EQ(ShownLevel(*w->TheGameLevel()), 6);

        fw::TestInput::Click(*w, 369 + 15, 277 + 7);
        EXPECT_FALSE(field->IsGameReady());
        EXPECT_FALSE(w->StartButton()->RefButtonEnable());
        EXPECT_EQ(ShownLevel(*w->TheGameLevel()), 6);
        for (int tick = 1; tick <= 3; ++tick) {
            SCOPED_TRACE(tick);
            ASSERT_NO_FATAL_FAILURE(Tick());
            EXPECT_EQ(field->MouseCursor(), nullptr);
        }
        // The tick that ends the countdown hides the insect under leaf 29 (column 5, row 2), heading up.
        rndScript = {29.5 / 10000.0, 0.0};
        ASSERT_NO_FATAL_FAILURE(Tick());
        EXPECT_TRUE(rndScript.empty());
        EXPECT_NE(field->MouseCursor(), nullptr);

        fw::Sound::ClearPlayLog();
        fw::TestInput::Click(*w, 14 + 2 + 5 * 32 + 16, 14 + 2 + 2 * 32 + 16);
        EXPECT_TRUE(Plays("TestSnd.wav").empty());
        ASSERT_NO_FATAL_FAILURE(Tick());
        EXPECT_EQ(Plays("TestSnd.wav"), std::vector<int32_t>{100});
        EXPECT_TRUE(Plays("HitSnd.wav").empty());
        ASSERT_NO_FATAL_FAILURE(Tick());
        EXPECT_EQ(Plays("HitSnd.wav"), std::vector<int32_t>{100});
        EXPECT_FALSE(field->IsGameReady());
        EXPECT_FALSE(w->StartButton()->RefButtonEnable());

        ASSERT_NO_FATAL_FAILURE(Tick());
        EXPECT_TRUE(field->IsGameReady());
        EXPECT_TRUE(w->StartButton()->RefButtonEnable());
        EXPECT_EQ(field->MouseCursor(), nullptr);
        EXPECT_EQ(ShownLevel(*w->TheGameLevel()), 6);
        EXPECT_EQ(Plays("TestSnd.wav").size(), 1u);
        EXPECT_EQ(Plays("HitSnd.wav").size(), 1u);
    });
}

TEST_F(ShellTest, EachTickRunsTheRulesThenRepaintsThenPlaysItsSounds) {
    // Chance 0.9 lays every leaf down seven ticks from rest: the first four ticks rustle, with sound 2.
    rndFallback = 0.9;
    StartUp(true);
    Run([&] {
        auto field = Main()->TheGameField();
        for (int tick = 1; tick <= 4; ++tick) {
            SCOPED_TRACE(tick);
            Log().clear();
            size_t sounds = fw::Sound::PlayLog().size();
            auto refreshes = field->RefreshRequests();
            ASSERT_NO_FATAL_FAILURE(Tick());
            EXPECT_EQ(Log(), (std::vector<std::string>{"Tick",
                                                       "Rules: field refreshes " + std::to_string(refreshes) +
                                                           ", sounds " + std::to_string(sounds),
                                                       "Repaint: field pending 0, field refreshes " +
                                                           std::to_string(refreshes + 1) + ", sounds " +
                                                           std::to_string(sounds)}));
            auto log = fw::Sound::PlayLog();
            ASSERT_EQ(log.size(), sounds + 1);
            EXPECT_EQ(log.back().name, "Move2Snd.wav");
        }
    });
}

TEST_F(ShellTest, TheGameClockRunsOnWhileTheAboutWindowIsShownModally) {
    StartUp();
    Run([&] {
        auto w = Main();
        ASSERT_NO_FATAL_FAILURE(Ticks(10));
        w->TheGameField()->GameStart();
        ASSERT_NO_FATAL_FAILURE(Ticks(4));
        ASSERT_EQ(ShownSeconds(*w->TheGameRemain()), 150);

        bool modal = false;
        int32_t shownUnderIt = -1;
        fw::TestInput::WhenNextModalRuns([&](fw::Window&) {
            auto about = fw::WindowList::FindByClass<class AboutWindow>();
            modal = about && about->IsModal();
            Ticks(20);
            shownUnderIt = ShownSeconds(*w->TheGameRemain());
            if (about) fw::TestInput::KeyPress(*about, "a");
        });
        EXPECT_TRUE(App()->AppleAbout_Action());
        EXPECT_TRUE(modal);
        EXPECT_EQ(shownUnderIt, 148);
        EXPECT_FALSE(fw::WindowList::FindByClass<class AboutWindow>());
    });
}
