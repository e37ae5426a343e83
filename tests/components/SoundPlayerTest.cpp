// The sound player: the volume table, the status codes, the priority queue and the idle sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/SoundPlayer.h"
#include "framework/FolderItem.h"
#include "framework/Numbers.h"
#include "framework/Sound.h"

namespace {

using Names = std::vector<std::string>;

// Returns nil when there is no resources folder, and SetUp turns that into a failed assertion.
fw::Ref<fw::Sound> Shipped(const std::string& name) {
    auto folder = fw::FolderItem::ResourcesFolder();
    if (!folder) return nullptr;
    return folder->Child(name)->OpenAsSound();
}

class SoundPlayerTest : public ::testing::Test {
protected:
    // A fake microsecond clock. SetUp installs a callback that reads it, so tests move time by
    // assigning now.
    double now = 0;
    SoundPlayer player;
    // Nine different sounds, so the log shows which one played.
    std::vector<fw::Ref<fw::Sound>> s;

    void SetUp() override {
        // The play log is shared across tests, so it is cleared for each test to see only its own
        // sounds.
        fw::Sound::ClearPlayLog();
        fw::SetMicrosecondsClock([this] { return now; });
        for (const char* name :
             {"Move1Snd.wav", "Move2Snd.wav", "Move3Snd.wav", "Move4Snd.wav", "TestSnd.wav", "HitSnd.wav",
              "OutSnd.wav", "SoundVolSnd.wav", "SilenceSnd.wav"}) {
            s.push_back(Shipped(name));
            ASSERT_FALSE(s.back().IsNil()) << name;
        }
    }
    // Restores the real clock, so nothing reads this fixture's now after it is destroyed.
    void TearDown() override { fw::SetMicrosecondsClock(nullptr); }

    // Returns names in play order and clears the log, so each call sees only the sounds played
    // since the previous one.
    static Names Heard() {
        Names names;
        for (const auto& r : fw::Sound::PlayLog()) names.push_back(r.name);
        fw::Sound::ClearPlayLog();
        return names;
    }
};

}  // namespace

TEST_F(SoundPlayerTest, ANewPlayerIsOnAtFullVolume) {
    EXPECT_EQ(player.VersionInfo(), "2012-05-19,1");
    EXPECT_TRUE(player.RefEnable());
    // RefVolume gives the step index, not the volume. Step 0 plays at 100.
    EXPECT_EQ(player.RefVolume(), 0);
    EXPECT_EQ(player.SaveData(), "A");
    EXPECT_EQ(player.SacrificeInterval, 0);
    player.Play(s[0]);
    ASSERT_EQ(fw::Sound::PlayLog().size(), 1u);
    EXPECT_EQ(fw::Sound::PlayLog()[0].volume, 100);
}

TEST_F(SoundPlayerTest, VolumeStepsSetTheVolumeTheStepAndTheCode) {
    struct Case {
        int32_t step, volume, index;
        const char* code;
    };
    // Steps 0 to 8 map to volumes 100 down to 6 and codes A to I. Step 9 and anything out of range
    // turn the sound off, stored as step 9 with code "0".
    const Case cases[] = {
        {0, 100, 0, "A"}, {1, 70, 1, "B"}, {2, 50, 2, "C"}, {3, 35, 3, "D"}, {4, 25, 4, "E"}, {5, 17, 5, "F"},
        {6, 12, 6, "G"},  {7, 8, 7, "H"},  {8, 6, 8, "I"},  {9, 0, 9, "0"},  {10, 0, 9, "0"}, {-1, 0, 9, "0"},
    };
    for (const Case& c : cases) {
        player.SetVolume(c.step);
        EXPECT_EQ(player.RefVolume(), c.index) << c.step;
        EXPECT_EQ(player.SaveData(), c.code) << c.step;
        EXPECT_EQ(player.RefEnable(), c.volume > 0) << c.step;
        fw::Sound::ClearPlayLog();
        player.Play(s[4]);
        auto log = fw::Sound::PlayLog();
        if (c.volume > 0) {
            ASSERT_EQ(log.size(), 1u) << c.step;
            EXPECT_EQ(log[0].volume, c.volume) << c.step;
        } else {
            EXPECT_TRUE(log.empty()) << c.step;
        }
    }
}

TEST_F(SoundPlayerTest, StatusCodesRestoreTheirStepAndAnythingElseRestoresFullVolume) {
    struct Case {
        std::string code;
        int32_t step;
    };
    // Only a single letter A to I, or "0", restores a step. Empty, lowercase, longer or other
    // codes give step 0.
    const Case cases[] = {
        {"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}, {"E", 4}, {"F", 5},  {"G", 6}, {"H", 7},
        {"I", 8}, {"0", 9}, {"", 0},  {"1", 0}, {"J", 0}, {"A1", 0}, {"a", 0}, {"00", 0},
    };
    for (const Case& c : cases) {
        player.SetVolume(4);  // something other than the outcome
        player.RestoreData(c.code);
        EXPECT_EQ(player.RefVolume(), c.step) << '"' << c.code << '"';
        EXPECT_EQ(player.RefEnable(), c.step != 9) << '"' << c.code << '"';
    }
    player.RestoreData("I");
    fw::Sound::ClearPlayLog();
    player.Play(s[0]);
    EXPECT_EQ(fw::Sound::PlayLog().at(0).volume, 6);
}

TEST_F(SoundPlayerTest, SetEnableSwitchesBetweenFullVolumeAndOff) {
    player.SetVolume(3);
    player.SetEnable(false);
    EXPECT_FALSE(player.RefEnable());
    // Disabling reports step 99 yet saves as "0". Enabling returns to step 0, not the step 3 set
    // before.
    EXPECT_EQ(player.RefVolume(), 99);
    EXPECT_EQ(player.SaveData(), "0");
    player.Play(s[0]);
    player.Beep();
    EXPECT_TRUE(Heard().empty());
    player.SetEnable(true);
    EXPECT_EQ(player.RefVolume(), 0);
    player.Play(s[0]);
    EXPECT_EQ(fw::Sound::PlayLog().at(0).volume, 100);
    player.Beep();
}

TEST_F(SoundPlayerTest, TheQueuePlaysHighestPriorityFirstAndEqualOnesInTheirOrder) {
    // Priorities 8, 6, 5, 5 play in that order. The two fives keep push order, Move1 before Move3.
    player.PushQueue(s[0], 5);
    player.PushQueue(s[1], 8);
    player.PushQueue(s[2], 5);
    player.PushQueue(s[3], 6);
    player.PlayQueue();
    EXPECT_EQ(Heard(), (Names{"Move2Snd.wav", "Move4Snd.wav", "Move1Snd.wav", "Move3Snd.wav"}));
    player.PlayQueue();
    EXPECT_TRUE(Heard().empty());
}

TEST_F(SoundPlayerTest, RefusedPushesLeaveTheQueueAsItWas) {
    // A priority of 0 or below, or a nil sound, is refused.
    player.PushQueue(s[0], 0);
    player.PushQueue(s[1], -3);
    player.PushQueue(nullptr, 5);
    player.PlayQueue();
    EXPECT_TRUE(Heard().empty());
    player.PushQueue(s[2], 1);
    player.PlayQueue();
    EXPECT_EQ(Heard(), Names{"Move3Snd.wav"});
}

TEST_F(SoundPlayerTest, ASeventeenthSoundIsDroppedWhateverItsPriority) {
    // Sixteen pushes fill the queue. The priority-99 push is dropped, not swapped for a lower one,
    // and once the queue is played there is room again.
    for (int i = 0; i < 16; ++i) player.PushQueue(s[i % 8], 1 + i % 3);
    player.PushQueue(s[8], 99);
    player.PlayQueue();
    Names heard = Heard();
    EXPECT_EQ(heard.size(), 16u);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "SilenceSnd.wav"), 0);
    player.PushQueue(s[8], 99);
    player.PlayQueue();
    EXPECT_EQ(Heard(), Names{"SilenceSnd.wav"});
}

TEST_F(SoundPlayerTest, WithTheSoundOffTheQueueIsStillEmptied) {
    player.SetVolume(9);
    for (int i = 0; i < 16; ++i) player.PushQueue(s[i % 8], 3);
    player.PlayQueue();
    EXPECT_TRUE(Heard().empty());
    player.SetVolume(0);
    for (int i = 0; i < 16; ++i) player.PushQueue(s[i % 8], 3);
    player.PlayQueue();
    EXPECT_EQ(Heard().size(), 16u);
}

TEST_F(SoundPlayerTest, PriorityModeKeepsTheMiddlePrioritiesForLaterCalls) {
    // Pushed priorities are 5, 3, 8, 5, 7. The first call plays 8 and 7, each later call plays one
    // five in push order, and the priority-3 sound is never heard.
    player.SetPriorityMode(true);
    player.PushQueue(s[0], 5);
    player.PushQueue(s[1], 3);
    player.PushQueue(s[2], 8);
    player.PushQueue(s[3], 5);
    player.PushQueue(s[4], 7);
    player.PlayQueue();
    EXPECT_EQ(Heard(), (Names{"Move3Snd.wav", "TestSnd.wav"}));
    player.PlayQueue();
    EXPECT_EQ(Heard(), Names{"Move1Snd.wav"});
    player.PlayQueue();
    EXPECT_EQ(Heard(), Names{"Move4Snd.wav"});
    player.PlayQueue();
    EXPECT_TRUE(Heard().empty());
}

TEST_F(SoundPlayerTest, TheIdleSoundPlaysOnlyAfterTheIntervalWithoutASound) {
    player.SetSacrifice(s[8], 10);
    EXPECT_EQ(player.SacrificeInterval, 10);
    // With interval 10, the idle sound needs more than 1,000,000 µs since the last sound. At
    // 1,000,000 nothing plays, and at 1,000,001 it does. The idle sound resets that time, so
    // 2,000,001 is again too soon.
    now = 1000000;
    player.PlayQueue();
    EXPECT_TRUE(Heard().empty());
    now = 1000001;
    player.PlayQueue();
    EXPECT_EQ(Heard(), Names{"SilenceSnd.wav"});
    now = 2000001;
    player.PlayQueue();
    EXPECT_TRUE(Heard().empty());
    // A sound played from outside the queue postpones it too.
    now = 2500000;
    player.Play(s[0]);
    now = 3400000;
    player.PlayQueue();
    // The log still holds the direct Play at 2,500,000. Only 900,000 µs have passed since then, so
    // no idle sound plays.
    EXPECT_EQ(Heard(), Names{"Move1Snd.wav"});
    now = 3500001;
    player.PlayQueue();
    EXPECT_EQ(Heard(), Names{"SilenceSnd.wav"});
    // A queued sound is played instead of the idle sound.
    now = 9000000;
    player.PushQueue(s[1], 2);
    player.PlayQueue();
    EXPECT_EQ(Heard(), Names{"Move2Snd.wav"});
}

TEST_F(SoundPlayerTest, AnIntervalOfZeroOrLessPlaysTheIdleSoundAtEveryCall) {
    for (int32_t interval : {0, -5}) {
        SoundPlayer p;
        p.SetSacrifice(s[8], interval);
        for (int i = 0; i < 3; ++i) {
            now += 1;
            p.PlayQueue();
        }
        EXPECT_EQ(Heard().size(), 3u) << interval;
    }
}

TEST_F(SoundPlayerTest, WithTheSoundOffTheIdleClockDoesNotMove) {
    player.SetSacrifice(s[8], 10);
    now = 5000000;
    // With the sound off nothing plays and no time is recorded. The last sound stays at 0, so the
    // idle sound plays as soon as the sound is back on.
    player.SetVolume(9);
    player.PlayQueue();
    EXPECT_TRUE(Heard().empty());
    player.SetVolume(0);
    now = 5000001;
    player.PlayQueue();
    EXPECT_EQ(Heard(), Names{"SilenceSnd.wav"});
}

TEST_F(SoundPlayerTest, NoIdleSoundAndNothingQueuedPlaysNothing) {
    // The huge time makes sure any interval has passed. Nothing plays because no idle sound is
    // set, and later it is cleared by passing nil.
    now = 1e12;
    player.PlayQueue();
    player.SetSacrifice(s[8], 10);
    player.SetSacrifice(nullptr, 10);
    player.PlayQueue();
    player.Play(nullptr);
    EXPECT_TRUE(Heard().empty());
}
