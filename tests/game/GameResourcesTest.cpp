// The game's resource accessors: load once, keep, and what happens when a file is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/Platform.h"
#include "game/GameResources.h"
#include "tests/game/GameFieldSupport.h"
#include "tests/support/InFreshProcess.h"

namespace {

namespace fs = std::filesystem;

// Read by each test's SetUp before the test points the platform elsewhere, so the shipped files
// can still be copied from here.
fs::path ShippedResources() {
    return fs::path(fw::Platform::ResourcesPath());
}

class GameResources : public FieldTest {
protected:
    fs::path folder;
    fs::path shipped;
    void SetUp() override {
        FieldTest::SetUp();
        shipped = ShippedResources();
        // The process id keeps the folder apart from other test processes; remove_all first clears
        // anything left behind under that name.
        folder = fs::temp_directory_path() / ("hisomori-res-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The resources path is reset with an empty string before the folder it pointed to is
        // removed.
        fw::Platform::SetResourcesPath("");
        fs::remove_all(folder);
        FieldTest::TearDown();
    }
};

using SoundAccessor = fw::Ref<fw::Sound> (*)();

}  // namespace

TEST_F(GameResources, EverySoundLoadsOnceAndIsKept) {
    // Each accessor is paired with the file name its sound must report.
    const std::pair<SoundAccessor, const char*> sounds[] = {
        {SoundVolSnd, "SoundVolSnd.wav"}, {TestSnd, "TestSnd.wav"},       {HitSnd, "HitSnd.wav"},
        {OutSnd, "OutSnd.wav"},           {SilenceSnd, "SilenceSnd.wav"}, {Move1Snd, "Move1Snd.wav"},
        {Move2Snd, "Move2Snd.wav"},       {Move3Snd, "Move3Snd.wav"},     {Move4Snd, "Move4Snd.wav"},
    };
    std::vector<std::weak_ptr<fw::Sound>> loaded;
    // first is local to the loop body, so only the accessor's own holding remains after each pass;
    // the weak pointers do not keep a sound alive.
    for (auto [accessor, name] : sounds) {
        auto first = accessor();
        ASSERT_FALSE(first.IsNil()) << name;
        EXPECT_EQ(first->Name(), name);
        EXPECT_TRUE(accessor() == first) << name;
        loaded.push_back(first.Shared());
    }
    // Released at shutdown: nothing keeps them. A start-up after that loads them again.
    ReleaseGameResources();
    // Every weak pointer has expired, so no owner of any sound remained after the release.
    for (size_t i = 0; i < loaded.size(); ++i) EXPECT_TRUE(loaded[i].expired()) << sounds[i].second;
    // Accessors asked after the release load their sounds again.
    for (auto [accessor, name] : sounds) EXPECT_FALSE(accessor().IsNil()) << name;
}

TEST_F(GameResources, AMissingSoundStaysSilentForTheRestOfTheRun) {
    fw::Platform::SetResourcesPath(folder.string());
    EXPECT_TRUE(TestSnd().IsNil());
    fs::copy_file(shipped / "TestSnd.wav", folder / "TestSnd.wav");
    // The failed first lookup is remembered, so a file that appears later is not picked up for
    // this sound.
    EXPECT_TRUE(TestSnd().IsNil());
    // Another sound, first asked for now, does load.
    fs::copy_file(shipped / "HitSnd.wav", folder / "HitSnd.wav");
    // The failure is kept per sound: HitSnd, not asked for before, loads from the same folder.
    EXPECT_FALSE(HitSnd().IsNil());
}

TEST_F(GameResources, AFileThatIsNoSoundGivesNil) {
    fw::Platform::SetResourcesPath(folder.string());
    // A picture under a sound's name is not taken as a sound.
    fs::copy_file(shipped / "PanelPict.png", folder / "OutSnd.wav");
    EXPECT_TRUE(OutSnd().IsNil());
}

// The pictures are kept for the run once loaded: without a folder they are nil only in a fresh process.
TEST_F(GameResources, WithoutAResourcesFolderEverythingIsNilAndAGameStillRuns) {
    // The whole game is played through to ready with the missing folder: no cursor, no picture, no
    // sound played.
    InFreshProcess([&] {
        fw::Platform::SetResourcesPath((folder / "missing").string());
        ScriptedRnd rnd;
        auto w = OpenField(rnd);
        FieldProbe& f = *w->field;
        BeginPlay(*w, rnd, 10, 0);
        EXPECT_TRUE(f.MouseCursor().IsNil());
        f.MouseClick(10, 0);
        // Queued for the ticks after the click.
        rnd.Push(GustChance(0));
        w->Ticks(3);
        EXPECT_TRUE(f.IsGameReady());
        EXPECT_TRUE(fw::Sound::PlayLog().empty());
        EXPECT_TRUE(PanelPict().IsNil());
        EXPECT_TRUE(TargetPict().IsNil());
        EXPECT_TRUE(SilenceSnd().IsNil());
        w->Close();
    });
}

// Runs in the shared process: the test only needs the cursor to be missing here at the first start
// of play.
TEST_F(GameResources, AMissingCursorIsTriedAgainAtTheNextStartOfPlay) {
    fw::Platform::SetResourcesPath(folder.string());
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    BeginPlay(*w, rnd, 10, 0);
    EXPECT_EQ(f.GamePhase, GameField::PhasePlaying);
    EXPECT_TRUE(f.MouseCursor().IsNil());
    f.MouseClick(10, 0);
    rnd.Push(GustChance(0));
    w->Ticks(3);
    ASSERT_TRUE(f.IsGameReady());

    fs::create_directories(folder / "cursors");
    fs::copy_file(shipped / "cursors" / "168.png", folder / "cursors" / "168.png");
    // After the file is copied in, a new start of play with its scripted values looks up the
    // cursor again and now finds PointCursor.
    f.GameStart();
    w->Ticks(3);
    rnd.Push(Cell(20));
    rnd.Push(Heading(0));
    w->Tick();
    EXPECT_FALSE(f.MouseCursor().IsNil());
    EXPECT_TRUE(f.MouseCursor() == PointCursor());
    w->Close();
}
