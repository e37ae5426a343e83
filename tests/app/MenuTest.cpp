// The menu bar: every menu and item with its name, class, text, shortcut, automatic enabling and index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FileTypes.h"
#include "app/Menu.h"
#include "framework/AppleMenuItem.h"
#include "framework/FileType.h"
#include "framework/QuitMenuItem.h"
#include "framework/Text.h"

namespace {

// One child item as the menu bar holds it; the operator and printer below serve EXPECT_EQ.
struct Row {
    std::string name, text, shortcut;
    bool autoEnable;
    int32_t index;
};

// Lists only the direct children, in order, so each submenu is read with its own call.
std::vector<Row> Children(const fw::MenuItem& parent) {
    std::vector<Row> rows;
    for (int32_t i = 0; i < parent.Count(); ++i) {
        auto c = parent.Item(i);
        rows.push_back({c->Name(), c->Text(), c->KeyboardShortcut(), c->AutoEnable(), c->Index()});
    }
    return rows;
}

bool operator==(const Row& a, const Row& b) {
    return a.name == b.name && a.text == b.text && a.shortcut == b.shortcut && a.autoEnable == b.autoEnable &&
           a.index == b.index;
}

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name << " \"" << r.text << "\" \"" << r.shortcut << "\" " << r.autoEnable << " " << r.index;
}

}  // namespace

TEST(MenuBar, MenusAndItemsStandAsBuilt) {
    auto bar = Menu();
    // Index -1 marks items without an index; only the wind-level and volume items share a name and
    // carry indices.
    EXPECT_EQ(Children(*bar), (std::vector<Row>{{"UntitledMenu6", "ファイル", "", true, -1},
                                                {"UntitledMenu4", "編集", "", true, -1},
                                                {"UntitledMenu1", "ゲーム", "", true, -1},
                                                {"UntitledMenu0", "help", "", true, -1}}));
    // Close, Undo, Cut, Copy, Paste, Clear and the Game items have automatic enabling off, so
    // their state comes from the program's enabling code.
    EXPECT_EQ(Children(*bar->Child("UntitledMenu6")),
              (std::vector<Row>{{"FileClose", "閉じる", "Cmd+W", false, -1},
                                {"UntitledMenu7", "-", "", true, -1},
                                {"FileQuit", "終了", "Cmd+Q", true, -1}}));
    EXPECT_EQ(Children(*bar->Child("UntitledMenu4")),
              (std::vector<Row>{{"EditUndo", "取り消し", "Cmd+Z", false, -1},
                                {"UntitledMenu5", "-", "", true, -1},
                                {"EditCut", "カット", "Cmd+X", false, -1},
                                {"EditCopy", "コピー", "Cmd+C", false, -1},
                                {"EditPaste", "ペースト", "Cmd+V", false, -1},
                                {"EditClear", "消去", "", false, -1}}));
    EXPECT_EQ(Children(*bar->Child("UntitledMenu1")),
              (std::vector<Row>{{"GameMenuStart", "開始", "Cmd+T", false, -1},
                                {"UntitledMenu3", "-", "", true, -1},
                                {"GameMenuLevelG", "風速", "", false, -1},
                                {"UntitledMenu2", "-", "", true, -1},
                                {"GameMenuSound", "効果音", "", true, -1}}));
    EXPECT_EQ(Children(*bar->Child("UntitledMenu0")),
              (std::vector<Row>{{"AppleAbout", "ひそもりについて...", "", true, -1},
                                {"HelpApp", "ひそもりの説明...", "", true, -1}}));
    // Cast gives nil on a mismatch, so these confirm the items' special classes.
    EXPECT_TRUE(fw::Cast<fw::QuitMenuItem>(bar->FindItem("FileQuit")));
    EXPECT_TRUE(fw::Cast<fw::AppleMenuItem>(bar->FindItem("AppleAbout")));
}

TEST(MenuBar, WindLevelSubmenuRunsFromGaleToCalm) {
    auto levels = Menu()->Child("UntitledMenu1")->Child("GameMenuLevelG");
    // The submenu lists index 9 first and index 0 last, so position p holds index 9 - p.
    EXPECT_EQ(Children(*levels),
              (std::vector<Row>{{"GameMenuLevel", "烈風〜〜〜〜〜〜〜〜〜", "Cmd+9", false, 9},
                                {"GameMenuLevel", "　　〜〜〜〜〜〜〜〜", "Cmd+8", false, 8},
                                {"GameMenuLevel", "　　〜〜〜〜〜〜〜", "Cmd+7", false, 7},
                                {"GameMenuLevel", "強風〜〜〜〜〜〜", "Cmd+6", false, 6},
                                {"GameMenuLevel", "　　〜〜〜〜〜", "Cmd+5", false, 5},
                                {"GameMenuLevel", "　　〜〜〜〜", "Cmd+4", false, 4},
                                {"GameMenuLevel", "微風〜〜〜", "Cmd+3", false, 3},
                                {"GameMenuLevel", "　　〜〜", "Cmd+2", false, 2},
                                {"GameMenuLevel", "　　〜", "Cmd+1", false, 1},
                                {"GameMenuLevel", "無風", "Cmd+0", false, 0}}));
    for (int32_t i = 0; i <= 9; ++i) {
        auto item = Menu()->FindItem("GameMenuLevel", i);
        // Two leading characters plus one wave per level: "微風〜〜〜" for level 3 is five characters,
        // and "無風" for level 0 is two.
        EXPECT_EQ(fw::Len(item->Text()), 2 + i);
        // U+301C, not the full-width tilde U+FF5E.
        EXPECT_EQ(item->Text().find("\uFF5E"), std::string::npos);
    }
}

TEST(MenuBar, VolumeSubmenuRunsFromLoudestToSoundOff) {
    auto volume = Menu()->Child("UntitledMenu1")->Child("GameMenuSound");
    ASSERT_EQ(volume->Count(), 10);
    // Step i shows 9 - i squares, so step 0 is the loudest with nine and step 8 has one; step 9 is
    // "消音".
    for (int32_t i = 0; i < 10; ++i) {
        auto item = volume->Item(i);
        EXPECT_EQ(item->Name(), "GameMenuSoundVol");
        EXPECT_EQ(item->Index(), i);
        EXPECT_FALSE(item->AutoEnable());
        EXPECT_EQ(item->KeyboardShortcut(), "");
        if (i < 9) {
            std::string squares;
            for (int k = 0; k < 9 - i; ++k) squares += "■";
            EXPECT_EQ(item->Text(), squares);
        } else {
            EXPECT_EQ(item->Text(), "消音");
        }
    }
}

// Menu() returns one shared bar with four top menus. No item is named UntitledMenu8, so that
// lookup gives nil. After ReleaseMenu, the next call builds a new bar.
TEST(MenuBar, IsSharedAndBuiltOnceAndLookupsOfUnknownNamesGiveNil) {
    auto first = Menu();
    auto second = Menu();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->Count(), 4);
    EXPECT_FALSE(first->FindItem("UntitledMenu8"));
    ReleaseMenu();
    EXPECT_NE(Menu(), first);
}

// Initialize registers PrefsData as the only file type, and Release withdraws it, leaving none.
TEST(FileTypes, RegisteredAtStartAndWithdrawnWhenReleased) {
    FileTypes::Initialize();
    EXPECT_EQ(FileTypes::pPrefsData->Name(), "PrefsData");
    EXPECT_EQ(FileTypes::pPrefsData->MacType(), "PREF");
    EXPECT_EQ(FileTypes::pPrefsData->MacCreator(), "HsoK");
    EXPECT_EQ(FileTypes::pPrefsData->Extensions(), "");
    EXPECT_EQ(fw::FileType::Registered(), std::vector<std::string>{"PrefsData"});
    FileTypes::Release();
    EXPECT_TRUE(fw::FileType::Registered().empty());
}
