// The settings store: its parts, and its preferences file found, read and replaced safely.
#include "components/ApplPreferences.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>

#include "framework/FileClaim.h"
#include "framework/IOException.h"
#include "support/NormalUser.h"
#include "support/ScratchHome.h"
#include "support/StderrCapture.h"

using fw::FolderItem;
using fw::New;

namespace {

// The store's name in every test below, and so the name of its file in the Config folder unless a
// search passes over that name.
const std::string kName = "ひそもりの設定";

// Gives the tests the store's own creator code "HsoK" and its default name, and opens MacFileMake
// through FileMake. MacFileMake is what chooses the store's file.
class Store : public ApplPreferences {
public:
    Store(const std::string& name = kName) : ApplPreferences(name, "HsoK") {}
    // FileMake(false) is nil where no file of the store exists yet. FileMake(true) names the file
    // a save would use, and the name-search test checks that it makes nothing on disk.
    fw::Ref<FolderItem> FileMake(bool create) { return MacFileMake(create); }
};

// A file as the store writes it: its content, type "PREF" and creator "HsoK".
void WriteStoreFile(const std::string& path, const std::string& content, const std::string& creator = "HsoK",
                    const std::string& type = "PREF") {
    // The store knows its file by these two codes, not by content. A file with the right name but
    // other codes, or none, is passed over by the name search.
    ScratchHome::Write(path, content);
    auto file = New<FolderItem>(path);
    file->MacCreator(creator);
    file->MacType(type);
}

}  // namespace

// Positions are 1-based, and a write lands only where all its bytes fall inside the data. The one
// exception is tail data, which may also start just past the end. Each case starts a fresh store
// from SetData(data), then checks both the operation's result and the data afterwards.
TEST(ApplPreferences, PartOperationsCountBytesAndWriteOnlyWhatFits) {
    struct Case {
        const char* what;
        std::string data;
        // For DefaultData, the result is whether anything was added. It fills only bytes past the
        // current end, taking them from the same positions in the default: "3" with "61" gives
        // "31" and true. Data as long as the default, or longer, stays as it is and gives false.
        std::function<bool(ApplPreferences&)> op;  // the operation's result where it has one, else true
        std::string after;
        bool result;
    } cases[] = {
        {"set 1", "61",
         [](auto& p) {
             // Position 1 is the first byte, so "61" becomes "91".
             p.SetPartData("9", 1);
             return true;
         },
         "91", true},
        {"set past the end", "61",
         [](auto& p) {
             // Position 3 lies past the two bytes there, so nothing is written and the data stays
             // "61".
             p.SetPartData("7", 3);
             return true;
         },
         "61", true},
        {"set reaching past the end", "61",
         [](auto& p) {
             // "77" at position 2 would need bytes 2 and 3, and byte 3 does not exist. No part is
             // written, not even byte 2.
             p.SetPartData("77", 2);
             return true;
         },
         "61", true},
        {"set inside", "61xyz",
         [](auto& p) {
             // Bytes 3 and 4 of "61xyz" become "ab", giving "61abz". Neither the length nor the
             // bytes after the part change.
             p.SetPartData("ab", 3);
             return true;
         },
         "61abz", true},
        {"default longer", "3", [](auto& p) { return p.DefaultData("61"); }, "31", true},
        {"default from empty", "", [](auto& p) { return p.DefaultData("61"); }, "61", true},
        {"default same length", "61", [](auto& p) { return p.DefaultData("61"); }, "61", false},
        {"default shorter", "61", [](auto& p) { return p.DefaultData("6"); }, "61", false},
        {"default keeps other bytes", "9", [](auto& p) { return p.DefaultData("61"); }, "91", true},
        {"integer", "6199",
         [](auto& p) {
             // The number is written as decimal digits, zero-padded to the width of 2, at position
             // 3: 5 becomes "05", so "6199" becomes "6105".
             p.SetPartInteger(5, 3, 2);
             return true;
         },
         "6105", true},
        {"integer loses leading digits", "6199",
         [](auto& p) {
             // 123 has three digits but the width is 2, so only the last two, "23", are written,
             // giving "6123".
             p.SetPartInteger(123, 3, 2);
             return true;
         },
         "6123", true},
        {"integer that does not fit", "61",
         [](auto& p) {
             // Two bytes from position 2 would reach byte 3 of a two-byte string, so nothing is
             // written.
             p.SetPartInteger(5, 2, 2);
             return true;
         },
         "61", true},
        {"boolean", "61",
         [](auto& p) {
             // false is written as '0' at position 2, so "61" becomes "60".
             p.SetPartBoolean(false, 2);
             return true;
         },
         "60", true},
        {"tail shorter", "61abc",
         [](auto& p) {
             // Tail data replaces everything from its position to the end, so the data can shrink:
             // "61abc" with "Z" at 3 becomes "61Z".
             p.SetTailData("Z", 3);
             return true;
         },
         "61Z", true},
        {"tail appended", "61",
         [](auto& p) {
             // Position 3 is just past the end of "61", so the tail is appended, giving "61xy".
             p.SetTailData("xy", 3);
             return true;
         },
         "61xy", true},
        {"tail too far", "61",
         [](auto& p) {
             // Position 4 would leave byte 3 unset, so nothing is written.
             p.SetTailData("xy", 4);
             return true;
         },
         "61", true},
        {"colour", "c:000000",
         [](auto& p) {
             // A colour is six uppercase hex digits in red, green, blue order. 10, 171 and 255
             // give "0A", "AB" and "FF", written from position 3 after "c:".
             p.SetPartColor(fw::RGB(10, 171, 255), 3);
             return true;
         },
         "c:0AABFF", true},
        {"colour that does not fit", "c:0000",
         [](auto& p) {
             // Only four bytes follow position 3, fewer than the six a colour needs, so nothing
             // changes.
             p.SetPartColor(fw::RGB(1, 2, 3), 3);
             return true;
         },
         "c:0000", true},
    };
    for (auto& c : cases) {
        // A plain ApplPreferences with no Restore or Save, so these cases work on the string alone
        // and touch no file.
        ApplPreferences p(kName, "HsoK");
        p.SetData(c.data);
        EXPECT_EQ(c.op(p), c.result) << c.what;
        EXPECT_EQ(p.GetData(), c.after) << c.what;
    }
}

TEST(ApplPreferences, PartReadsGiveFewerBytesPastTheEnd) {
    ApplPreferences p(kName, "HsoK");
    // Twelve bytes: "61", then "x", "0", "c:", and the colour "0AABFF" at positions 7 to 12.
    p.SetData("61x0c:0AABFF");
    EXPECT_EQ(p.GetPartData(1, 1), "6");
    // Position 12 is the last byte, so asking for five bytes there gives only "F".
    EXPECT_EQ(p.GetPartData(12, 5), "F");
    EXPECT_EQ(p.GetPartData(20, 1), "");
    EXPECT_EQ(p.GetPartInteger(1, 2), 61);
    // Byte 3 is "x", not a digit, and reads as 0.
    EXPECT_EQ(p.GetPartInteger(3, 1), 0);
    // Byte 4 is '0', which reads as false.
    EXPECT_FALSE(p.GetPartBoolean(4));
    EXPECT_TRUE(p.GetPartBoolean(3));
    // Byte 3 ('x') reads as true, and so does position 99, well past the end.
    EXPECT_TRUE(p.GetPartBoolean(99));
    // From position 11 to the end: bytes 11 and 12, "FF".
    EXPECT_EQ(p.GetTailData(11), "FF");
    EXPECT_EQ(p.GetPartColor(7), fw::RGB(10, 171, 255));
    // From position 9 only "ABFF" remains, four bytes, so the colour reads as black.
    EXPECT_EQ(p.GetPartColor(9), fw::RGB(0, 0, 0));  // fewer than six bytes
    // A colour written at position 7 reads back the same, 254 included as "FE".
    p.SetPartColor(fw::RGB(1, 2, 254), 7);
    EXPECT_EQ(p.GetPartColor(7), fw::RGB(1, 2, 254));
    EXPECT_EQ(p.VersionInfo(), "2011-12-04,1");
}

// The file begins with the two-byte tag "00", and only what follows is restored. A file with
// another tag, or shorter than the tag, restores an empty string. None of these cases changes the
// file, replaces it or adds a file beside it.
TEST(ApplPreferences, RestoreReadsTheStringAfterTheTagAndNeverWrites) {
    struct Case {
        const char* what;
        std::string content, restored;
    } cases[] = {
        {"tag and two positions", "0061", "61"},
        {"tag only", "00", ""},
        {"one byte", "0", ""},
        {"empty", "", ""},
        {"other tag", "XY61", ""},
        {"one position", "003", "3"},
        {"tail bytes", std::string("0061\0xyz", 8), std::string("61\0xyz", 6)},
        {"64 KiB, the most that is read", "0061" + std::string(65532, 'x'), "61" + std::string(65532, 'x')},
    };
    // Each case gets its own home, so no file or folder carries over between cases.
    for (auto& c : cases) {
        ScratchHome home;
        std::string path = home.Config() + "/" + kName;
        WriteStoreFile(path, c.content);
        // Taken before and after Restore. The same inode shows the file was not replaced by a
        // rewritten copy.
        struct stat before {
        }, after{};
        ::stat(path.c_str(), &before);
        Store store;
        store.Restore();
        EXPECT_EQ(store.GetData(), c.restored) << c.what;
        ::stat(path.c_str(), &after);
        EXPECT_EQ(ScratchHome::Read(path), c.content) << c.what;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
        // The only name in Config is the store's file, so Restore does not make even the
        // temporary-items folder.
        EXPECT_EQ(ScratchHome::Names(home.Config()), std::vector<std::string>{kName})
            << c.what << ": nothing made";
    }
}

// The file is written as "00" followed by the data, and only when the data differs from what
// Restore read. A write replaces the file, so "written" is measured by the inode changing. Save
// mode 1 forces a write of unchanged data, and -1 takes that back.
TEST(ApplPreferences, SaveWritesOnlyAChangedStringAndKeepsTailBytes) {
    struct Case {
        const char* what;
        std::string content;
        std::function<void(ApplPreferences&)> edit;
        // "0061xyz" restores as "61xyz", so an edit of byte 1 keeps the tail "xyz" in the saved
        // file.
        std::string saved;  // the file afterwards
        bool written;
    } cases[] = {
        {"unchanged", "0061", [](auto&) {}, "0061", false},
        {"changed and set back", "0061",
         [](auto& p) {
             // The data ends equal to what was restored. The comparison is by value, so nothing is
             // written.
             p.SetPartData("9", 1);
             p.SetPartData("6", 1);
         },
         "0061", false},
        {"completed from one byte", "003", [](auto& p) { p.DefaultData("61"); }, "0031", true},
        {"completed from the tag", "00", [](auto& p) { p.DefaultData("61"); }, "0061", true},
        {"other tag replaced", "XY61", [](auto& p) { p.DefaultData("61"); }, "0061", true},
        {"tail bytes kept", "0061xyz", [](auto& p) { p.SetPartData("9", 1); }, "0091xyz", true},
        {"save mode", "0061", [](auto& p) { p.SetSaveMode(1); }, "0061", true},
        {"save mode off again", "0061",
         [](auto& p) {
             p.SetSaveMode(1);
             p.SetSaveMode(-1);
         },
         "0061", false},
    };
    for (auto& c : cases) {
        ScratchHome home;
        std::string path = home.Config() + "/" + kName;
        WriteStoreFile(path, c.content);
        // A write makes a new file in the file's place, so the inode is how a write is told apart
        // from none.
        ino_t before = ScratchHome::Inode(path);
        Store store;
        store.Restore();
        c.edit(store);
        store.Save();
        EXPECT_EQ(ScratchHome::Read(path), c.saved) << c.what;
        EXPECT_EQ(ScratchHome::Inode(path) != before, c.written) << c.what;
        auto file = New<FolderItem>(path);
        // A replaced file still carries the store's type and creator, which the next start needs
        // to find it.
        EXPECT_EQ(file->MacType(), "PREF") << c.what;
        EXPECT_EQ(file->MacCreator(), "HsoK") << c.what;
        // A write goes through a shadow in the temporary-items folder, and none is left behind
        // once Save returns.
        EXPECT_TRUE(ScratchHome::Names(home.TemporaryItems()).empty()) << c.what << ": no shadow left";
    }
}

// Unchanged data is measured against what Restore read, not what was last saved. The data is still
// changed, so the second Save writes again and gives a new inode.
TEST(ApplPreferences, ASecondSaveOfTheSameChangeWritesAgain) {
    ScratchHome home;
    std::string path = home.Config() + "/" + kName;
    Store store;
    store.Restore();
    // Restore found no file, so the data is empty and DefaultData fills in all of "61".
    store.DefaultData("61");
    store.Save();
    ASSERT_EQ(ScratchHome::Read(path), "0061");
    ino_t first = ScratchHome::Inode(path);
    store.Save();
    EXPECT_NE(ScratchHome::Inode(path), first);
    EXPECT_EQ(ScratchHome::Read(path), "0061");
}

// Names are tried in order: the name, then the name with "_1", "_2" and so on. The first free
// name, or the first that is a regular file carrying both store codes, is chosen. Folders, files
// with wrong or missing codes and symbolic links are passed over.
TEST(ApplPreferences, NameSearchPassesOverItemsThatAreNotTheStoresFile) {
    struct Case {
        const char* what;
        std::function<void(const std::string& config)> place;
        std::string chosen;
    } cases[] = {
        {"free", [](auto&) {}, kName},
        {"folder", [](auto& d) { std::filesystem::create_directory(d + "/" + kName); }, kName + "_1"},
        {"untyped file", [](auto& d) { ScratchHome::Write(d + "/" + kName, "0061"); }, kName + "_1"},
        {"other creator", [](auto& d) { WriteStoreFile(d + "/" + kName, "0061", "ttxt"); }, kName + "_1"},
        {"other type", [](auto& d) { WriteStoreFile(d + "/" + kName, "0061", "HsoK", "TEXT"); },
         kName + "_1"},
        {"link to a store file",
         [](auto& d) {
             // The target has the store's codes, yet the link to it is passed over.
             WriteStoreFile(d + "/elsewhere", "0061");
             ::symlink((d + "/elsewhere").c_str(), (d + "/" + kName).c_str());
         },
         kName + "_1"},
        {"folder, foreign file",
         [](auto& d) {
             std::filesystem::create_directory(d + "/" + kName);
             ScratchHome::Write(d + "/" + kName + "_1", "foreign");
         },
         kName + "_2"},
        {"folder, then the store's file",
         [](auto& d) {
             std::filesystem::create_directory(d + "/" + kName);
             // The folder takes the plain name, and "_1" is a true store file holding "0091", so
             // it is both found and restored as "91".
             WriteStoreFile(d + "/" + kName + "_1", "0091");
         },
         kName + "_1"},
    };
    for (auto& c : cases) {
        ScratchHome home;
        c.place(home.Config());
        auto namesBefore = ScratchHome::Names(home.Config());
        Store store;
        store.Restore();
        // Where the chosen name already exists, it is a store file holding "0091". Where it does
        // not, Restore found nothing.
        bool existing = std::find(namesBefore.begin(), namesBefore.end(), c.chosen) != namesBefore.end();
        EXPECT_EQ(store.GetData(), existing ? "91" : "") << c.what;
        EXPECT_EQ(store.FileMake(false).IsNil(), !existing) << c.what;
        EXPECT_EQ(store.FileMake(true)->Name(), c.chosen) << c.what;
        // Neither FileMake call, nor Restore, leaves a new entry in Config.
        EXPECT_EQ(ScratchHome::Names(home.Config()), namesBefore) << c.what << ": the search makes nothing";

        // Set and saved on the same store, so the save goes to the name the search chose.
        store.SetData("72");
        store.Save();
        EXPECT_EQ(ScratchHome::Read(home.Config() + "/" + c.chosen), "0072") << c.what;
        for (auto& name : namesBefore) {
            if (name == c.chosen) continue;
            std::string path = home.Config() + "/" + name;
            // Folders are skipped because they cannot be read as files.
            if (!std::filesystem::is_directory(path)) {
                EXPECT_NE(ScratchHome::Read(path), "0072") << c.what << ": " << name << " was harmed";
            }
        }
        // A new store searches again and must land on the same name to get back "72".
        Store next;
        next.Restore();
        EXPECT_EQ(next.GetData(), "72") << c.what << ": the next run finds the same file";
    }
}

// Five runs each save a new value while extended attributes are refused. Config must still hold
// one store file, not a new "_N" per run, and the last run's data "64" must be in it.
TEST(ApplPreferences, WithoutExtendedAttributesTheStoreStillKnowsItsFileRunAfterRun) {
    ScratchHome home;
    // A process-wide switch, turned back off at the end so later tests can set codes.
    FolderItem::SetExtendedAttributesRefused(true);
    for (int run = 0; run < 5; ++run) {
        Store store;
        store.Restore();
        // Built by appending: prefixing a temporary string draws a false -Wrestrict from GCC 12 at -O3.
        std::string data = "6";
        data += std::to_string(run);
        store.SetData(data);
        store.Save();
    }
    FolderItem::SetExtendedAttributesRefused(false);
    // Besides the one store file, only the temporary-items folder that the saves made.
    EXPECT_EQ(ScratchHome::Names(home.Config()),
              (std::vector<std::string>{".hisomori-temporary-items", kName}));
    EXPECT_EQ(ScratchHome::Read(home.Config() + "/" + kName), "0064");
}

// A save keeps the permissions of the file it replaces, even a read-only 0444 file, and a file
// made for the first time gets 0600.
TEST(ApplPreferences, SaveKeepsTheFilesPermissionsAndMakesANewFilePrivate) {
    ScratchHome home;
    std::string path = home.Config() + "/" + kName;
    auto file = New<FolderItem>(path);
    Store store;
    store.SetData("61");
    store.Save();
    EXPECT_EQ(file->Permissions(), 0600) << "a new file";
    for (int32_t mode : {0600, 0640, 0444}) {
        ::chmod(path.c_str(), static_cast<mode_t>(mode));
        // The data is the mode in decimal: 0600 is 384, 0640 is 416 and 0444 is 292, so the file
        // reads "00384", "00416" or "00292".
        store.SetData(std::to_string(mode));
        store.Save();
        EXPECT_EQ(ScratchHome::Read(path), "00" + std::to_string(mode));
        EXPECT_EQ(file->Permissions(), mode);
    }
}

// An empty file with the store's codes is taken as the store's own, restores as "", and is the
// file the save writes, so no "_1" appears.
TEST(ApplPreferences, EmptyStoreFileIsTheStoresAndIsWrittenOver) {
    ScratchHome home;
    std::string path = home.Config() + "/" + kName;
    WriteStoreFile(path, "");
    Store store;
    store.Restore();
    EXPECT_EQ(store.GetData(), "");
    EXPECT_TRUE(store.DefaultData("61"));
    store.Save();
    EXPECT_EQ(ScratchHome::Read(path), "0061");
    EXPECT_FALSE(std::filesystem::exists(path + "_1"));
}

// Shadows are named after the file plus exactly six digits, either in the temporary-items folder
// or beside the file with a leading dot. Stale ones are removed. A shadow this process still
// holds, and every name that differs in any part, is kept.
TEST(ApplPreferences, ShadowsThatKilledSavesLeftAreRemovedAndNothingElse) {
    // At a save, and also at a quit whose settings did not change, so that nothing is written.
    for (bool changed : {true, false}) {
        const std::string what = changed ? "a save" : "a quit without changes";
        ScratchHome home;
        const std::string path = home.Config() + "/" + kName;
        WriteStoreFile(path, "0061");
        // The folder is made with the Config folder's attributes, then closed to others with mode
        // 0700.
        std::filesystem::create_directory(home.TemporaryItems(), home.Config());
        ::chmod(home.TemporaryItems().c_str(), 0700);
        // Stale shadows carrying the store's codes and content, each with a six-digit suffix,
        // "000417" included.
        const std::vector<std::string> left = {kName + "000001", kName + "000002", kName + "000417"};
        for (auto& name : left) WriteStoreFile(home.TemporaryItems() + "/" + name, "00xx");
        ScratchHome::Write(home.TemporaryItems() + "/" + kName + "000003",
                           "");                                               // killed before it was written
        ScratchHome::Write(home.Config() + "/." + kName + "000001", "00yy");  // from a save beside the file
        // A save still going on in this process holds its shadow.
        auto held =
            fw::FileClaim::Create(New<FolderItem>(home.TemporaryItems() + "/" + kName + "000004"), 0600);
        // The claim is held until the test ends, so the save runs while "000004" is taken.
        ASSERT_TRUE(held);
        // Not shadows of this file: another file's, other digits, other names.
        std::vector<std::string> others = {"other000001", kName + "_1000001", kName + "00001",
                                           kName + "0000001", kName + "000001.bak"};
        for (auto& name : others) ScratchHome::Write(home.TemporaryItems() + "/" + name, "keep");
        ScratchHome::Write(home.Config() + "/" + kName + "000001", "keep");  // beside, but without the dot
        ino_t before = ScratchHome::Inode(path);
        Store store;
        store.Restore();
        if (changed) store.SetPartData("9", 1);
        store.Save();
        EXPECT_EQ(ScratchHome::Read(path), changed ? "0091" : "0061") << what;
        if (!changed) {
            // Nothing was written, yet the stale shadows were still removed.
            EXPECT_EQ(ScratchHome::Inode(path), before) << what << ": the file was written";
        }
        // The held shadow is kept. Names gives a sorted list, so the expected list is sorted too.
        others.push_back(kName + "000004");
        std::sort(others.begin(), others.end());
        EXPECT_EQ(ScratchHome::Names(home.TemporaryItems()), others) << what;
        // The dotted shadow beside the file is gone, while the undotted name is kept with its
        // content.
        EXPECT_EQ(ScratchHome::Names(home.Config()),
                  (std::vector<std::string>{".hisomori-temporary-items", kName, kName + "000001"}))
            << what;
        EXPECT_EQ(ScratchHome::Read(home.Config() + "/" + kName + "000001"), "keep") << what;
    }
}

// Each "設" is two bytes in Shift_JIS, so the name is 80 bytes. Both saves must reach the file
// under its full name and leave no shadow.
TEST(ApplPreferences, ANameLongerThan63BytesInShiftJisStillSavesThroughTheExchange) {
    ScratchHome home;
    std::string name;
    for (int i = 0; i < 40; ++i) name += "設";  // 80 bytes in Shift_JIS
    // The second run reads the first run's file and replaces it with "0072".
    for (std::string data : {"61", "72"}) {
        Store store(name);
        store.Restore();
        store.SetData(data);
        store.Save();
        EXPECT_EQ(ScratchHome::Read(home.Config() + "/" + name), "00" + data);
        EXPECT_TRUE(ScratchHome::Names(home.TemporaryItems()).empty());
    }
}

// Config is located through XDG_CONFIG_HOME, which here names a regular file. Both Restore and
// Save throw an IOException with the same text, and that file is left unread and unchanged.
TEST(ApplPreferences, APreferencesFolderThatCannotBeHadRaisesIOExceptionNamingIt) {
    ScratchHome home;
    std::string plain = home.Root() + "/plain";
    ScratchHome::Write(plain, "not a folder");
    ::setenv("XDG_CONFIG_HOME", plain.c_str(), 1);
    Store store;
    auto failure = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const fw::IOException& e) {
            return e.what();
        }
        return "nothing thrown";
    };
    std::string expected = "cannot make the folder " + plain + ": Not a directory";
    EXPECT_EQ(failure([&] { store.Restore(); }), expected);
    store.SetData("61");
    EXPECT_EQ(failure([&] { store.Save(); }), expected);
    EXPECT_EQ(ScratchHome::Read(plain), "not a folder");
}

// Both missing levels, "fresh" and "config", are made. Restore finds no file there and gives ""
// without throwing.
TEST(ApplPreferences, AMissingPreferencesFolderIsMade) {
    ScratchHome home;
    std::string missing = home.Root() + "/fresh/config";
    ::setenv("XDG_CONFIG_HOME", missing.c_str(), 1);
    Store store;
    store.Restore();
    EXPECT_EQ(store.GetData(), "");
    store.SetData("61");
    store.Save();
    EXPECT_EQ(ScratchHome::Read(missing + "/" + kName), "0061");
}

// A regular file stands where the temporary-items folder belongs. The save still arrives, and that
// file keeps its content.
TEST(ApplPreferences, WithoutATemporaryFolderTheFileIsWrittenInPlace) {
    ScratchHome home;
    std::string path = home.Config() + "/" + kName;
    WriteStoreFile(path, "0061");
    ScratchHome::Write(home.TemporaryItems(), "something else");
    Store store;
    store.Restore();
    store.SetPartData("9", 1);
    store.Save();
    EXPECT_EQ(ScratchHome::Read(path), "0091");
    EXPECT_EQ(ScratchHome::Read(home.TemporaryItems()), "something else");
}

TEST(ApplPreferences, AFileThatCannotBeCreatedRaisesIOExceptionAndHarmsNothing) {
    ScratchHome home;
    std::string path = home.Config() + "/" + kName;
    WriteStoreFile(path, "0061");
    // No temporary folder, so the store writes in place, under a name longer than the file system takes.
    ScratchHome::Write(home.TemporaryItems(), "something else");
    // 300 bytes is longer than the file system takes for a name, so any file made under this name
    // fails.
    Store store(std::string(300, 'n'));
    store.SetData("61");
    EXPECT_THROW(store.Save(), fw::IOException);
    EXPECT_EQ(ScratchHome::Read(path), "0061");
    // The failed save leaves no file of its own, and the other store's file keeps "0061".
    EXPECT_EQ(ScratchHome::Names(home.Config()),
              (std::vector<std::string>{".hisomori-temporary-items", kName}));
}

// Both parts run the store as a user whom file modes bind. The first checks that an unreadable
// store file is passed over. The second checks that a save into a read-only Config throws.
TEST(ApplPreferences, UnreadableOrUnwritablePlacesForAUserWhomModesBind) {
    NormalUser user;
    if (!user.Available()) GTEST_SKIP() << "no user here whom file modes bind";
    {
        // An unreadable store file cannot show its codes: it is passed over and left alone.
        ScratchHome home;
        std::string path = home.Config() + "/" + kName;
        WriteStoreFile(path, "0061");
        user.Own(home);
        EXPECT_EQ(user.Run([&] {
            std::string wrong;
            ::chmod(path.c_str(), 0);
            try {
                Store store;
                store.Restore();
                if (store.GetData() != "") wrong += "restored \"" + store.GetData() + "\"; ";
                store.SetData("72");
                store.Save();
            } catch (const std::exception& e) {
                wrong += e.what();
            }
            ::chmod(path.c_str(), 0600);
            return wrong;
        }),
                  "");
        // The unreadable file could not be shown to be the store's, so the search moved on and the
        // save made "_1".
        EXPECT_EQ(ScratchHome::Read(path + "_1"), "0072");
        EXPECT_EQ(ScratchHome::Read(path), "0061");
    }
    {
        // A read-only Preferences folder with no file: the platform's failure reaches the caller.
        ScratchHome home;
        user.Own(home);
        ::chmod(home.Config().c_str(), 0500);
        EXPECT_EQ(user.Run([] {
            try {
                Store readOnly;
                readOnly.Restore();
                readOnly.SetData("61");
                readOnly.Save();
            } catch (const fw::IOException&) {
                return std::string();
            }
            return std::string("the save did not fail");
        }),
                  "");
        // The failed save left nothing, not even the temporary-items folder.
        EXPECT_EQ(ScratchHome::Names(home.Config()), std::vector<std::string>{});
    }
}

// More than 65536 bytes is refused before any is read. Restore throws, the data stays empty, and
// the next save replaces the file with "0061".
TEST(ApplPreferences, AFileLargerThanSettingsEverAreIsNotReadAndIsReplacedByTheNextSave) {
    std::mt19937 random(42);
    std::string noise(1 << 20, '\0');
    for (auto& b : noise) b = static_cast<char>(random());
    // The noise never begins with the tag "00".
    noise[0] = 'X';
    struct Case {
        const char* what;
        std::string content;
        // The file is extended to this size by truncate, so it is large in size but takes little
        // space. For the first case the size is 4 + 65533 = 65537 bytes, one over the limit.
        off_t size;  // with a hole up to it
    } cases[] = {
        {"64 KiB and one byte", "0061" + std::string(65533, 'x'), 0},
        {"1 MiB of noise", noise, 0},
        {"512 MiB carrying the tag, mostly a hole", "0061", off_t{512} << 20},
    };
    for (auto& c : cases) {
        ScratchHome home;
        std::string path = home.Config() + "/" + kName;
        ScratchHome::Write(path, c.content);
        if (c.size > 0) {
            ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
        }
        // With the store's codes, the file is found by the search, so its size, not its codes,
        // decides the outcome.
        New<FolderItem>(path)->MacCreator("HsoK");
        New<FolderItem>(path)->MacType("PREF");
        Store store;
        std::string failure;
        try {
            store.Restore();
        } catch (const fw::IOException& e) {
            failure = e.what();
        }
        EXPECT_EQ(failure, "cannot read " + path +
                               ": it holds more than 65536 bytes, far more than settings ever take")
            << c.what;
        EXPECT_EQ(store.GetData(), "") << c.what;
        // Nothing was restored, so DefaultData fills in all of "61" and reports a change.
        EXPECT_TRUE(store.DefaultData("61")) << c.what;
        store.Save();
        EXPECT_EQ(ScratchHome::Read(path), "0061") << c.what;
        EXPECT_TRUE(ScratchHome::Names(home.TemporaryItems()).empty()) << c.what;
    }
}

// Where the temporary-items path is a file, a symbolic link or another user's folder, the save
// goes through a dotted shadow beside the file. It replaces the file, says why in one line on
// standard error, and leaves the spoiled path as it was.
TEST(ApplPreferences, WhereTheTemporaryFolderCannotBeUsedTheFileIsReplacedThroughAShadowBesideIt) {
    struct Case {
        const char* what;
        // Returns false where the spoiling step fails for this user, and the case is then skipped.
        std::function<bool(const ScratchHome&)> spoil;  // false where it cannot be done here
        std::string reason;
    } cases[] = {
        {"a file in its place",
         [](const ScratchHome& h) {
             ScratchHome::Write(h.TemporaryItems(), "something else");
             return true;
         },
         " is not a folder"},
        {"a link in its place",
         [](const ScratchHome& h) {
             std::filesystem::create_directory(h.Root() + "/elsewhere");
             return ::symlink((h.Root() + "/elsewhere").c_str(), h.TemporaryItems().c_str()) == 0;
         },
         " is a symbolic link, not a folder"},
        {"a folder left by another user (a run through sudo)",
         [](const ScratchHome& h) {
             std::filesystem::create_directory(h.TemporaryItems());
             // 65534 is the uid named in the expected reason. Changing the owner needs root, so
             // for other users the case is skipped.
             return ::chown(h.TemporaryItems().c_str(), 65534, 65534) == 0;
         },
         " belongs to another user (uid 65534)"},
    };
    for (auto& c : cases) {
        ScratchHome home;
        std::string path = home.Config() + "/" + kName;
        WriteStoreFile(path, "0061");
        if (!c.spoil(home)) {
            std::cout << "skipped \"" << c.what << "\": it cannot be made by this user\n";
            continue;
        }
        // Names in the home before the save, to show the save changes nothing at the spoiled path.
        auto spoiled = ScratchHome::Names(home.Root());
        ino_t before = ScratchHome::Inode(path);
        Store store;
        store.Restore();
        store.SetPartData("9", 1);
        // Captures only what Save writes to standard error.
        StderrCapture err;
        store.Save();
        err.Stop();
        EXPECT_EQ(ScratchHome::Read(path), "0091") << c.what;
        EXPECT_NE(ScratchHome::Inode(path), before) << c.what << ": written in place, not replaced";
        EXPECT_EQ(ScratchHome::Names(home.Config()),
                  (std::vector<std::string>{".hisomori-temporary-items", kName}))
            << c.what << ": no shadow stays beside the file";
        EXPECT_EQ(ScratchHome::Names(home.Root()), spoiled) << c.what;
        auto lines = err.Lines();
        // Exactly one line, and it names both the file and the reason the folder could not be
        // used.
        ASSERT_EQ(lines.size(), 1u) << c.what << ": " << err.Text();
        EXPECT_EQ(lines[0], "hisomori: the settings were saved through a shadow file beside " + path +
                                ", as the temporary-items folder cannot be used: " + home.TemporaryItems() +
                                c.reason)
            << c.what;
        // The file that took the old one's place carries the store's codes, so the next start
        // still finds it.
        Store next;
        next.Restore();
        EXPECT_EQ(next.GetData(), "91") << c.what << ": the file is still the store's own";
    }
}

// With Config at 0555, neither the temporary-items folder nor a shadow beside the file can be
// made. The save writes over the file where it is, keeping its inode and codes, and reports both
// failures in one line.
TEST(ApplPreferences, WhereNoNewFileCanBeMadeTheFileIsWrittenOverWhereItIs) {
    NormalUser user;
    if (!user.Available()) GTEST_SKIP() << "no user here whom file modes bind";
    ScratchHome home;
    std::string path = home.Config() + "/" + kName;
    WriteStoreFile(path, "0061tail");
    user.Own(home);
    ::chmod(home.Config().c_str(), 0555);
    ino_t before = ScratchHome::Inode(path);
    StderrCapture err;
    std::string failure = user.Run([] {
        try {
            Store store;
            store.Restore();
            if (store.GetData() != "61tail") return "restored \"" + store.GetData() + "\"";
            store.SetData("7");  // shorter than what is there
            store.Save();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    });
    err.Stop();
    EXPECT_EQ(failure, "");
    // Writing over cuts the file to the new length: "0061tail" becomes "007", with no old bytes
    // left after it.
    EXPECT_EQ(ScratchHome::Read(path), "007");
    EXPECT_EQ(ScratchHome::Inode(path), before);
    EXPECT_EQ(New<FolderItem>(path)->MacCreator(), "HsoK");
    // No shadow, no temporary-items folder and no "_1" were made.
    EXPECT_EQ(ScratchHome::Names(home.Config()), std::vector<std::string>{kName});
    auto lines = err.Lines();
    ASSERT_EQ(lines.size(), 1u) << err.Text();
    EXPECT_EQ(lines[0], "hisomori: the settings were saved by writing over " + path +
                            ", as the temporary-items folder cannot be used: cannot make " +
                            home.TemporaryItems() +
                            ": Permission denied; nor can a shadow file beside it: cannot create " +
                            home.Config() + "/." + kName + "000001: Permission denied");
}

namespace {

// A small tmpfs over a folder. Its space for extended attributes can be used up, so that a new file still
// fits but no code can be set on it.
class SmallFileSystem {
public:
    // Options: 1 MiB of space, at most 64 inodes, and root mode 0700. Mounting needs privileges,
    // so any failure is kept as the reason for skipping.
    explicit SmallFileSystem(const std::string& folder) : folder_(folder) {
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m,nr_inodes=64,mode=0700") == 0)
            mounted_ = true;
        else
            why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
    ~SmallFileSystem() {
        // MNT_DETACH unmounts even while something still holds the mount.
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    // Not copyable, so only one object owns the mount and unmounts it.
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    const std::string& WhyNot() const { return why_; }
    bool Mounted() const { return mounted_; }

    // Takes all the space for extended attributes but what one more file needs; "" when done.
    std::string FillAllButOneFile() {
        // "pad" holds an inode until the end, and removing it leaves room for exactly one new
        // file. "fill" carries the attributes.
        const std::string pad = folder_ + "/pad", fill = folder_ + "/fill";
        ScratchHome::Write(pad, "");
        ScratchHome::Write(fill, "");
        int n = 0;
        // Sizes go 65536, 32768 and so on down to 1. Each size is added under new names until
        // refused, so the space left ends up smaller than one byte's attribute.
        for (size_t size = 65536; size > 0; size /= 2) {
            std::string value(size, 'x');
            while (::setxattr(fill.c_str(), ("user.fill" + std::to_string(n)).c_str(), value.data(), size,
                              0) == 0)
                ++n;
            // ENOSPC means the space is used up, and E2BIG means the value is too large for one
            // attribute. Anything else stops the filling.
            if (errno != ENOSPC && errno != E2BIG)
                return "filling the attributes stopped with " + std::string(std::strerror(errno));
        }
        // A four-byte code must now fail for lack of space, as a code on a new file would.
        if (::setxattr(fill.c_str(), "user.hisomori.type", "PREF", 4, 0) == 0 || errno != ENOSPC)
            return "the attributes were not full";
        ::unlink(pad.c_str());
        return "";
    }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace

// The next start knows the file only by its codes: a shadow that cannot get them must not take the file's
// place, or the settings are lost under a file that no start takes as its own.
TEST(ApplPreferences, ASaveWhoseCodesCannotBeSetFailsAndLeavesTheOldFile) {
    ScratchHome home;
    // Mounted over Config, so the store's file, the temporary-items folder and the shadow all live
    // in the small file system.
    SmallFileSystem small(home.Config());
    if (!small.Mounted()) GTEST_SKIP() << small.WhyNot() << " (mounting needs root)";
    const std::string path = home.Config() + "/" + kName;
    {
        Store first;
        first.SetData("61");
        // Saved before the attributes are filled, so the file has its codes.
        first.Save();
    }
    ASSERT_EQ(ScratchHome::Read(path), "0061");
    ASSERT_EQ(small.FillAllButOneFile(), "");

    Store store;
    store.Restore();
    store.SetPartData("9", 1);
    std::string failure;
    try {
        store.Save();
    } catch (const fw::IOException& e) {
        failure = e.what();
    }
    // The shadow in the temporary-items folder could not take the creator code, so it did not
    // replace the file and Save threw.
    EXPECT_EQ(failure, "cannot set the file creator of " + home.TemporaryItems() + "/" + kName +
                           "000001: No space left on device");
    EXPECT_EQ(ScratchHome::Read(path), "0061");
    // The failed shadow was removed.
    EXPECT_EQ(ScratchHome::Names(home.TemporaryItems()), std::vector<std::string>{});
    // "pad" is gone and "fill" stays beside the old file.
    EXPECT_EQ(ScratchHome::Names(home.Config()),
              (std::vector<std::string>{".hisomori-temporary-items", "fill", kName}));
    Store next;
    next.Restore();
    // The old file still has its codes, so a new start restores "61".
    EXPECT_EQ(next.GetData(), "61") << "the old file is no longer the store's own";
}
