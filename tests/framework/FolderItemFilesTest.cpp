// File operations of FolderItem: codes, delete and move, the temporary-items folder, the Preferences folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "framework/IOException.h"
#include "framework/SpecialFolder.h"
#include "support/ScratchHome.h"

using namespace fw;

// Every code test runs on extended attributes and on the fallback for file systems that refuse them.
class FolderItemCodes : public ::testing::TestWithParam<bool> {
protected:
    // True forces the fallback record store. TearDown puts attributes back, so the process-wide
    // setting does not carry into other tests.
    void SetUp() override { FolderItem::SetExtendedAttributesRefused(GetParam()); }
    void TearDown() override { FolderItem::SetExtendedAttributesRefused(false); }
    ScratchHome home;
};

TEST_P(FolderItemCodes, PlainFilesKeepTheirTypeAndCreator) {
    auto file = New<FolderItem>(home.Config() + "/prefs");
    EXPECT_EQ(file->MacType(), "");  // missing
    ScratchHome::Write(file->NativePath(), "0061");
    // An existing file with no codes set reads empty for both type and creator.
    EXPECT_EQ(file->MacType(), "");
    EXPECT_EQ(file->MacCreator(), "");
    file->MacCreator("HsoK");
    file->MacType("PREF");
    // A new FolderItem on the same path reads the codes back, so they are stored with the file and
    // not in the object.
    auto again = New<FolderItem>(file->NativePath());
    EXPECT_EQ(again->MacType(), "PREF");
    EXPECT_EQ(again->MacCreator(), "HsoK");
    // The records file under state appears only in the fallback. With extended attributes nothing
    // is written there.
    EXPECT_EQ(std::filesystem::exists(home.Root() + "/state/hisomori/file-codes"), GetParam());

    // Folders have no codes, and setting one does nothing.
    auto folder = New<FolderItem>(home.Config() + "/folder");
    std::filesystem::create_directory(folder->NativePath());
    folder->MacType("PREF");
    EXPECT_EQ(folder->MacType(), "");
}

// Without extended attributes and without a place for the records a code cannot be kept: the setter says so,
// so that no save takes a file without its codes for a typed one.
TEST(FolderItemCodeFailures, ACodeThatCannotBeKeptAnywhereThrowsNamingTheFileAndTheReason) {
    ScratchHome home;
    FolderItem::SetExtendedAttributesRefused(true);
    // A plain file at the state path blocks the folder the fallback needs for its records.
    ScratchHome::Write(home.Root() + "/state", "a file where the state folder belongs");
    auto file = New<FolderItem>(home.Config() + "/prefs");
    ScratchHome::Write(file->NativePath(), "0061");
    std::string failure;
    try {
        file->MacCreator("HsoK");
    } catch (const IOException& e) {
        failure = e.what();
    }
    // Attributes are restored before the check, so the refused setting cannot outlast this test.
    FolderItem::SetExtendedAttributesRefused(false);
    // The message gives the operation and the file, then the cause reported by the failed folder
    // creation.
    EXPECT_EQ(failure, "cannot set the file creator of " + file->NativePath() + ": cannot make the folder " +
                           home.Root() + "/state/hisomori: Not a directory");
}

TEST_P(FolderItemCodes, CodesTravelWithTheContentThroughAMove) {
    auto shadow = New<FolderItem>(home.Root() + "/shadow");
    auto base = New<FolderItem>(home.Config() + "/prefs");
    ScratchHome::Write(base->NativePath(), "old, untyped");
    ScratchHome::Write(shadow->NativePath(), "new");
    // Only the shadow gets codes; the base file it replaces has none.
    shadow->MacType("PREF");
    shadow->MacCreator("HsoK");
    // On success the moved item is repointed at the destination path.
    ASSERT_TRUE(shadow->MoveFileTo(base));
    EXPECT_EQ(shadow->NativePath(), base->NativePath());
    // The codes follow the moved content into the destination's name.
    EXPECT_EQ(base->MacType(), "PREF");
    EXPECT_EQ(base->MacCreator(), "HsoK");
    EXPECT_EQ(ScratchHome::Read(base->NativePath()), "new");
}

TEST_P(FolderItemCodes, AFileReplacedBehindOurBackIsNotRecognised) {
    auto file = New<FolderItem>(home.Config() + "/prefs");
    ScratchHome::Write(file->NativePath(), "0061");
    file->MacType("PREF");
    ASSERT_TRUE(file->Delete());
    ScratchHome::Write(file->NativePath(), "someone else's");  // may well reuse the inode
    // The new file may reuse the old inode, yet its codes must still read empty. The record
    // therefore cannot be matched by path and inode alone.
    EXPECT_EQ(file->MacType(), "");
}

TEST(FolderItemCodesFallback, ARecordNoLongerFitsAFileRewrittenInPlace) {
    ScratchHome home;
    FolderItem::SetExtendedAttributesRefused(true);
    auto file = New<FolderItem>(home.Config() + "/prefs");
    ScratchHome::Write(file->NativePath(), "0061");
    file->MacType("PREF");
    ASSERT_EQ(file->MacType(), "PREF");
    // The same file is rewritten in place. Its record must then stop matching, and the type reads
    // empty.
    ScratchHome::Write(file->NativePath(), "another program's text");
    EXPECT_EQ(file->MacType(), "");
    FolderItem::SetExtendedAttributesRefused(false);
}

// Names the instances after their parameter: false runs on extended attributes, true on the
// fallback.
INSTANTIATE_TEST_SUITE_P(AttributesAndFallback, FolderItemCodes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Fallback" : "ExtendedAttributes"; });

TEST(FolderItemFiles, MoveReplacesTheDestinationInOneRenameAndAFailedMoveKeepsBoth) {
    ScratchHome home;
    auto from = New<FolderItem>(home.Root() + "/from");
    auto to = New<FolderItem>(home.Config() + "/to");
    ScratchHome::Write(from->NativePath(), "new");
    ScratchHome::Write(to->NativePath(), "old");
    // The inode is taken before the move. The destination can then be shown to be the very same
    // file, replaced by a rename and not by a copy.
    ino_t moved = ScratchHome::Inode(from->NativePath());
    ASSERT_TRUE(from->MoveFileTo(to));
    EXPECT_EQ(ScratchHome::Inode(to->NativePath()), moved);
    EXPECT_FALSE(New<FolderItem>(home.Root() + "/from")->Exists());

    // A destination that cannot be replaced: a folder that holds something, a folder that is missing.
    auto other = New<FolderItem>(home.Root() + "/other");
    ScratchHome::Write(other->NativePath(), "other");
    std::filesystem::create_directories(home.Root() + "/busy/inside");
    // A non-empty folder, and a path whose parent is missing, both make the move return false. The
    // source keeps its old path and its content.
    for (std::string dest : {home.Root() + "/busy", home.Root() + "/missing/x"}) {
        EXPECT_FALSE(other->MoveFileTo(New<FolderItem>(dest))) << dest;
        EXPECT_EQ(other->NativePath(), home.Root() + "/other");
        EXPECT_EQ(ScratchHome::Read(other->NativePath()), "other");
    }
    // The failed move onto the busy folder must not remove what it holds.
    EXPECT_TRUE(std::filesystem::exists(home.Root() + "/busy/inside"));
}

TEST(FolderItemFiles, DeleteRemovesFilesAndEmptyFoldersOnly) {
    ScratchHome home;
    ScratchHome::Write(home.Root() + "/f", "x");
    std::filesystem::create_directories(home.Root() + "/full/inside");
    EXPECT_TRUE(New<FolderItem>(home.Root() + "/f")->Delete());
    // A second delete of a file already gone returns false.
    EXPECT_FALSE(New<FolderItem>(home.Root() + "/f")->Delete());
    // A folder that still holds something is not removed.
    EXPECT_FALSE(New<FolderItem>(home.Root() + "/full")->Delete());
    // Once its content is gone, an empty folder is removed.
    EXPECT_TRUE(New<FolderItem>(home.Root() + "/full/inside")->Delete());
}

TEST(FolderItemFiles, TemporaryFolderIsPrivateAndOnTheFilesFileSystem) {
    ScratchHome home;
    auto file = New<FolderItem>(home.Config() + "/prefs");
    auto temporary = file->TemporaryFolder();
    ASSERT_TRUE(temporary);
    // The temporary folder sits at the scratch home's temporary-items path.
    EXPECT_EQ(temporary->NativePath(), home.TemporaryItems());
    struct stat t {
    }, f{};
    // lstat reports a symbolic link as itself, so the directory check cannot pass through a link.
    ASSERT_EQ(::lstat(temporary->NativePath().c_str(), &t), 0);
    ASSERT_EQ(::stat(home.Config().c_str(), &f), 0);
    EXPECT_TRUE(S_ISDIR(t.st_mode));
    EXPECT_EQ(t.st_mode & 0777, 0700u);
    // It is on the same device as the file's folder, so a move between the two stays a single
    // rename.
    EXPECT_EQ(t.st_dev, f.st_dev);

    // A folder left too open is closed again.
    ::chmod(home.TemporaryItems().c_str(), 0777);
    ASSERT_TRUE(file->TemporaryFolder());
    ASSERT_EQ(::lstat(home.TemporaryItems().c_str(), &t), 0);
    EXPECT_EQ(t.st_mode & 0777, 0700u);
}

TEST(FolderItemFiles, NoTemporaryFolderWhereSomethingElseHoldsItsNameOrTheFolderIsMissing) {
    ScratchHome home;
    auto file = New<FolderItem>(home.Config() + "/prefs");
    std::string elsewhere = home.Root() + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    // A symbolic link holding the name yields no temporary folder, even though its target is a
    // real folder.
    ASSERT_EQ(::symlink(elsewhere.c_str(), home.TemporaryItems().c_str()), 0);
    EXPECT_FALSE(file->TemporaryFolder());
    ::unlink(home.TemporaryItems().c_str());
    // A plain file holding the name also yields none, and that file is left unchanged.
    ScratchHome::Write(home.TemporaryItems(), "a file");
    EXPECT_FALSE(file->TemporaryFolder());
    EXPECT_EQ(ScratchHome::Read(home.TemporaryItems()), "a file");
    // A file whose parent folder is missing has no temporary folder.
    EXPECT_FALSE(New<FolderItem>(home.Root() + "/missing/prefs")->TemporaryFolder());
}

TEST(FolderItemFiles, VolumeAndFolderNumbersComeFromTheContainingFolder) {
    ScratchHome home;
    auto a = New<FolderItem>(home.Config() + "/a");
    auto b = New<FolderItem>(home.Config() + "/b");
    struct stat folder {};
    ASSERT_EQ(::stat(home.Config().c_str(), &folder), 0);
    // The folder number is the containing folder's inode cut to its low 32 bits and read as
    // signed.
    EXPECT_EQ(a->MacDirID(), static_cast<int32_t>(static_cast<uint32_t>(folder.st_ino)));
    EXPECT_EQ(a->MacDirID(), b->MacDirID());
    EXPECT_EQ(a->MacVRefNum(), b->MacVRefNum());
    // The volume number is negative and fits in 16 bits.
    EXPECT_LT(a->MacVRefNum(), 0);
    EXPECT_GE(a->MacVRefNum(), -32768);
    // A missing parent folder gives folder number 0.
    EXPECT_EQ(New<FolderItem>(home.Root() + "/missing/x")->MacDirID(), 0);
}

TEST(SpecialFolder, PreferencesFollowsTheXdgRules) {
    ScratchHome home;
    // With the scratch home in place, Preferences is its config folder.
    EXPECT_EQ(SpecialFolder::Preferences()->NativePath(), home.Config());

    // A relative setting is ignored.
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    // The relative value is ignored, and Preferences falls back to .config under the home.
    EXPECT_EQ(SpecialFolder::Preferences()->NativePath(), home.Home() + "/.config");

    // A missing folder is made, private to the user.
    std::string missing = home.Root() + "/new/config";
    ::setenv("XDG_CONFIG_HOME", missing.c_str(), 1);
    // The missing folder is created with permissions 0700.
    ASSERT_TRUE(SpecialFolder::Preferences());
    struct stat st {};
    ASSERT_EQ(::stat(missing.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Below a plain file there is none to be had, even for root.
    ScratchHome::Write(home.Root() + "/plain", "x");
    ::setenv("XDG_CONFIG_HOME", (home.Root() + "/plain/config").c_str(), 1);
    // A path below a plain file gives no folder, and the file is left as it was.
    EXPECT_FALSE(SpecialFolder::Preferences());
    EXPECT_EQ(ScratchHome::Read(home.Root() + "/plain"), "x");
}
