// Builds the menu bar item by item, each appended under a parent looked up afresh by name.
#include "app/Menu.h"

#include <string>

#include "framework/AppleMenuItem.h"
#include "framework/QuitMenuItem.h"

namespace {

// Holds the bar built by Menu() until ReleaseMenu drops it.
fw::Ref<class Menu> implicitInstance;

// Marks an item that gets no Index; only items that share a name receive one.
constexpr int32_t kNoIndex = -1;
// The builder never sets the shortcut of separators and submenu parents.
const char* const kNotSet = nullptr;

// Builds one item of class Item and returns it as a plain MenuItem, so QuitMenuItem and
// AppleMenuItem can be appended like any other item.
template <class Item = fw::MenuItem>
fw::Ref<fw::MenuItem> Make(const char* name, bool autoEnable, int32_t index, const std::string& text,
                           const char* shortcut) {
    fw::Ref<fw::MenuItem> item = fw::New<Item>();
    item->Name(name);
    item->AutoEnable(autoEnable);
    // Index is left unset for single items, so that it is set only on the level and volume copies.
    if (index != kNoIndex) item->Index(index);
    item->Text(text);
    // A null shortcut skips the setter, while any other string, including an empty one, is passed
    // on.
    if (shortcut) item->KeyboardShortcut(shortcut);
    return item;
}

// Concatenates n copies of s; n of 0 or less gives an empty string. For example,
// Repeat(kBlackSquare, 3) gives three squares.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const std::string kWave = "\u301C";         // WAVE DASH
const std::string kIdeoSpace = "\u3000";    // IDEOGRAPHIC SPACE
const std::string kBlackSquare = "\u25A0";  // BLACK SQUARE

}  // namespace

Menu::Menu() {
    Constructor();
}

// The four builders run in this order, which sets the order of the menus on the bar.
void Menu::Constructor() {
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
}

void Menu::Untitled1() {
    // The parent is appended first, because each later line finds it again by name through Child.
    Append(Make("UntitledMenu6", true, kNoIndex, "ファイル", ""));
    // Built with AutoEnable off; HelpWindow enables it.
    Child("UntitledMenu6")->Append(Make("FileClose", false, kNoIndex, "閉じる", "Cmd+W"));
    Child("UntitledMenu6")->Append(Make("UntitledMenu7", true, kNoIndex, "-", kNotSet));
    Child("UntitledMenu6")->Append(Make<fw::QuitMenuItem>("FileQuit", true, kNoIndex, "終了", "Cmd+Q"));
}

void Menu::Untitled2() {
    Append(Make("UntitledMenu4", true, kNoIndex, "編集", ""));
    // The edit items are built with AutoEnable off.
    Child("UntitledMenu4")->Append(Make("EditUndo", false, kNoIndex, "取り消し", "Cmd+Z"));
    Child("UntitledMenu4")->Append(Make("UntitledMenu5", true, kNoIndex, "-", kNotSet));
    Child("UntitledMenu4")->Append(Make("EditCut", false, kNoIndex, "カット", "Cmd+X"));
    Child("UntitledMenu4")->Append(Make("EditCopy", false, kNoIndex, "コピー", "Cmd+C"));
    Child("UntitledMenu4")->Append(Make("EditPaste", false, kNoIndex, "ペースト", "Cmd+V"));
    Child("UntitledMenu4")->Append(Make("EditClear", false, kNoIndex, "消去", ""));
}

void Menu::Untitled3() {
    Append(Make("UntitledMenu1", true, kNoIndex, "ゲーム", ""));
    Child("UntitledMenu1")->Append(Make("GameMenuStart", false, kNoIndex, "開始", "Cmd+T"));
    Child("UntitledMenu1")->Append(Make("UntitledMenu3", true, kNoIndex, "-", kNotSet));
    Child("UntitledMenu1")->Append(Make("GameMenuLevelG", false, kNoIndex, "風速", kNotSet));
    // From the top, level 9 down to 0: a word for 9, 6, 3 and 0, two ideographic spaces otherwise.
    for (int32_t level = 9; level >= 0; --level) {
        // For example, level 5 gives two ideographic spaces followed by five wave dashes, and
        // level 9 gives its word followed by nine dashes.
        std::string lead = level == 9   ? "烈風"
                           : level == 6 ? "強風"
                           : level == 3 ? "微風"
                           : level == 0 ? "無風"
                                        : kIdeoSpace + kIdeoSpace;
        // The digit matches the level, so Cmd+5 picks level 5; the string outlives the call, so
        // c_str() remains valid inside Make.
        std::string shortcut = "Cmd+" + std::to_string(level);
        Child("UntitledMenu1")
            ->Child("GameMenuLevelG")
            ->Append(Make("GameMenuLevel", false, level, lead + Repeat(kWave, level), shortcut.c_str()));
    }
    Child("UntitledMenu1")->Append(Make("UntitledMenu2", true, kNoIndex, "-", kNotSet));
    Child("UntitledMenu1")->Append(Make("GameMenuSound", true, kNoIndex, "効果音", kNotSet));
    // From the top, step 0 (loudest, nine squares) down to 9 (sound off).
    for (int32_t step = 0; step <= 9; ++step) {
        // For example, step 2 gives seven squares, and step 9 gives the mute text in place of zero
        // squares.
        std::string text = step == 9 ? "消音" : Repeat(kBlackSquare, 9 - step);
        Child("UntitledMenu1")
            ->Child("GameMenuSound")
            ->Append(Make("GameMenuSoundVol", false, step, text, ""));
    }
}

void Menu::Untitled4() {
    // Built last, so this menu ends the bar.
    Append(Make("UntitledMenu0", true, kNoIndex, "help", ""));
    Child("UntitledMenu0")
        ->Append(Make<fw::AppleMenuItem>("AppleAbout", true, kNoIndex, "ひそもりについて...", ""));
    Child("UntitledMenu0")->Append(Make("HelpApp", true, kNoIndex, "ひそもりの説明...", ""));
}

// Builds the bar on first use and returns the same one afterwards, so every window that calls it
// shares one bar.
fw::Ref<class Menu> Menu() {
    if (!implicitInstance) {
        // Stored only once built: a failed build leaves no half bar behind.
        fw::Ref<class Menu> bar = fw::New<class Menu>();
        implicitInstance = bar;
    }
    return implicitInstance;
}

// After this, the next Menu() call builds a new bar.
void ReleaseMenu() {
    implicitInstance = nullptr;
}
