// The settings from the preferences file through a run and back: defaults, kept bytes, volume choices.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "framework/FolderItem.h"
#include "framework/testsupport/TestInput.h"

using shell::Plays;
using shell::ShellTest;
using shell::ShownLevel;

namespace {

// Bytes after the two positions that the game uses, none of them text.
const std::string kTail("x\0\xff\r\n9", 6);

// One case of the round trip: the bytes stored before start-up (nullopt leaves no file), what the
// player does once the field is ready, the level and volume step the field must hold, and the file
// expected after the run.
struct Stored {
    const char* name;
    std::optional<std::string> file;
    // What the player does once the field is ready.
    std::function<void(class MainWindow&)> play;
    int32_t level, step;
    // The file after the run; nullopt: not written at all.
    std::optional<std::string> saved;
};

// Google Test prints a parameter through this, so a failing case is reported by its name and not
// by its bytes, some of which are not text.
void PrintTo(const Stored& s, std::ostream* os) {
    *os << s.name;
}

class StoredSettings : public ShellTest, public ::testing::WithParamInterface<Stored> {};

// The play action for cases that only check what was read and what was written at quit.
void Nothing(class MainWindow&) {}

}  // namespace

// The file is stored and stamped before start-up. The field is checked right after open, and the
// display after ten ticks. The file is then compared once Run has quit, which is when the settings
// are written.
TEST_P(StoredSettings, AreRestoredCompletedAndWrittenBackOnlyWhenChanged) {
    const Stored& s = GetParam();
    const std::string path = shell::PrefsPath(home);
    if (s.file) shell::StorePrefs(home, *s.file);
    // With no file, lstat fails and the stamp is all zeros, so a file made during the run would
    // fail the unchanged branch.
    const shell::FileStamp before = shell::Stamp(path);

    StartUp();
    Run([&] {
        auto w = Main();
        // The field has its settings from its opening on; the display shows them from ready on.
        EXPECT_EQ(w->TheGameField()->RefGameLevel(), s.level);
        EXPECT_EQ(w->TheGameField()->RefSoundVolume(), s.step);
        // The level display only shows the stored level once the field is ready, which these ten
        // ticks reach.
        ASSERT_NO_FATAL_FAILURE(Ticks(10));
        EXPECT_EQ(ShownLevel(*w->TheGameLevel()), s.level);
        s.play(*w);
    });

    if (s.saved) {
        EXPECT_EQ(ScratchHome::Read(path), *s.saved);
        fw::FolderItem file(path);
        EXPECT_EQ(file.MacType(), "PREF");
        EXPECT_EQ(file.MacCreator(), "HsoK");
    } else {
        // Nothing was written: the bytes on disk are exactly those stored, or there is still no
        // file.
        EXPECT_EQ(ScratchHome::Read(path), s.file);
        // Equal inode and nanosecond mtime rule out both a replacement by rename (new inode) and
        // an in-place rewrite (new mtime), even when the bytes come out the same.
        EXPECT_TRUE(shell::Stamp(path) == before) << "the file was replaced or rewritten";
    }
    // Any item left in the temporary folder means a write through a temporary copy was begun and
    // not cleaned up.
    EXPECT_EQ(ScratchHome::Names(home.TemporaryItems()), std::vector<std::string>{}) << "a shadow was left";
}

// Traced from the cases: "002C" reads as level 2, step 2. Choosing volume 4 changes only its
// fourth byte ("002E"), and key 8 changes only its third ("008C"). Either way the six tail bytes
// come back untouched.
INSTANTIATE_TEST_SUITE_P(
    Shell, StoredSettings,
    ::testing::Values(
        Stored{"NoFile", std::nullopt, Nothing, 6, 0, "0061"},
        Stored{"LevelOnly", "003", Nothing, 3, 0, "0031"},
        // A format tag other than "00" counts as no settings at all.
        Stored{"ForeignTag", "0157", Nothing, 6, 0, "0061"},
        Stored{"TailKeptThroughAVolumeChoice", "002C" + kTail,
               [](class MainWindow& w) { fw::TestInput::ChooseMenuItem(*w.GameMenuSoundVol(4)); }, 2, 2,
               "002E" + kTail},
        Stored{"TailKeptThroughALevelChoice", "002C" + kTail,
               [](class MainWindow& w) { fw::TestInput::KeyPress(w, "8", true); }, 2, 2, "008C" + kTail},
        Stored{"CompleteAndUnchanged", "005D", Nothing, 5, 3, std::nullopt},
        Stored{"CompleteWithTailAndUnchanged", "005D" + kTail, Nothing, 5, 3, std::nullopt},
        Stored{"ChangedAndSetBack", "005D",
               [](class MainWindow& w) {
                   // Level and volume are each changed and then set back to the stored values. The
                   // in-memory settings end as "5D", matching the file, so the quit must leave the
                   // file alone.
                   fw::TestInput::KeyPress(w, "7", true);
                   fw::TestInput::ChooseMenuItem(*w.GameMenuSoundVol(0));
                   fw::TestInput::KeyPress(w, "5", true);
                   fw::TestInput::ChooseMenuItem(*w.GameMenuSoundVol(3));
                   EXPECT_EQ(ShellTest::Prefs(), "5D");
               },
               5, 3, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct VolumeChoice {
    const char* name;
    int32_t step;
    const char* code;
    std::vector<int32_t> sample;  // the volumes the sample was heard at
    bool viaHandler;              // the window's handler, for the step that the menu shows disabled
};

void PrintTo(const VolumeChoice& v, std::ostream* os) {
    *os << v.name;
}

class VolumeDuringAGame : public ShellTest, public ::testing::WithParamInterface<VolumeChoice> {};

}  // namespace

// Starts from "006C" (level 6, step 2), starts a game and picks a volume during it. Checks the
// sample plays at the new volume, the field and the in-memory settings follow at once, and the
// game keeps running.
TEST_P(VolumeDuringAGame, TakesEffectAtOncePlaysTheSampleAndWritesItsCode) {
    const VolumeChoice& v = GetParam();
    shell::StorePrefs(home, "006C");
    StartUp();
    Run([&] {
        auto w = Main();
        ASSERT_NO_FATAL_FAILURE(Ticks(10));
        // The key press takes the field out of its ready state. The following assertion proves a
        // game is running before the volume is chosen.
        fw::TestInput::KeyPress(*w, "t", true);
        ASSERT_NO_FATAL_FAILURE(Ticks(6));
        ASSERT_FALSE(w->TheGameField()->IsGameReady());
        ASSERT_EQ(w->TheGameField()->RefSoundVolume(), 2);

        // Emptied here so that Plays sees only the sample played by this one choice.
        fw::Sound::ClearPlayLog();
        // Step 2 is the current step, so the menu shows it disabled; that case calls the window's
        // handler directly.
        if (v.viaHandler)
            EXPECT_TRUE(w->GameMenuSoundVol_Action(v.step));
        else
            fw::TestInput::ChooseMenuItem(*w->GameMenuSoundVol(v.step));
        EXPECT_EQ(Plays("SoundVolSnd.wav"), v.sample);
        EXPECT_EQ(w->TheGameField()->RefSoundVolume(), v.step);
        EXPECT_EQ(Prefs(), std::string("6") + v.code);
        EXPECT_FALSE(w->TheGameField()->IsGameReady()) << "the game goes on";
    });
    // After quit the file holds the format tag "00", the level byte and the chosen step's code,
    // with nothing else.
    EXPECT_EQ(ScratchHome::Read(shell::PrefsPath(home)), std::string("006") + v.code);
}

// SoundOff plays no sample at all. Each other step plays it once at its own volume, for example 35
// for step 3.
INSTANTIATE_TEST_SUITE_P(Shell, VolumeDuringAGame,
                         ::testing::Values(VolumeChoice{"Loudest", 0, "A", {100}, false},
                                           VolumeChoice{"Step3", 3, "D", {35}, false},
                                           VolumeChoice{"Softest", 8, "I", {6}, false},
                                           VolumeChoice{"SoundOff", 9, "0", {}, false},
                                           VolumeChoice{"CurrentStepAgain", 2, "C", {50}, true}),
                         [](const auto& info) { return std::string(info.param.name); });
