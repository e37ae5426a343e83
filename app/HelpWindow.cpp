// The Help window, its accessor and the accessor of the File menu's Close item.
#include "app/HelpWindow.h"

#include <array>
#include <functional>
#include <string>

#include "app/Appl.h"
#include "app/HelpTexts.h"
#include "framework/Color.h"
#include "framework/MenuBar.h"
#include "framework/WindowList.h"

namespace {

// Control names of the six text areas; position i pairs with tab i and help page i + 1.
const std::array<const char*, 6> kEditFields = {"EditField1", "EditField2", "EditField3",
                                                "EditField4", "EditField5", "EditField6"};

}  // namespace

void HelpWindow::Layout() {
    Title("ひそもりの説明");
    Width(400);
    Height(370);
    MinWidth(400);
    MinHeight(370);
    MaxWidth(400);
    MaxHeight(370);
    Resizeable(false);
    HasBackColor(true);
    BackColor(fw::ColorFromValue(0xFFFFFF));
    CloseButton(true);
    MinimizeButton(true);
    MaximizeButton(false);
    Visible(true);
}

void HelpWindow::CreateControls() {
    CreateControls0();
}

void HelpWindow::CreateControls0() {
    AddControl("TabPanel1", fw::New<fw::TabPanel>());
    fw::Ref<fw::TabPanel> panel = TabPanel1();
    panel->TextSize(9);
    panel->TextFont("System");
    panel->Left(0);
    panel->Top(1);
    panel->Width(400);
    panel->Height(369);
    // Tab captions are separated by carriage returns, giving six tabs, one per entry of
    // kEditFields.
    panel->TabDefinition("目的\r操作\r解説\r履歴\r使用条件\r感謝");
    panel->SmallTabs(true);
    // Starts on the first tab; a window reused by HelpWindow() keeps whatever tab it was left on.
    panel->Value(0);
    panel->Enabled(true);
    panel->Visible(true);
    panel->TabPanelIndex(0);

    // Builds all six text areas with the same read-only, scrolling setup; they differ only in
    // name, tab and text.
    for (size_t i = 0; i < kEditFields.size(); ++i) {
        AddControl(kEditFields[i], fw::New<fw::TextArea>());
        // Fetched by name right after AddControl, because the fresh object is handed over directly
        // and no reference to it is kept.
        fw::Ref<fw::TextArea> field = fw::Cast<fw::TextArea>(FindControl(kEditFields[i]));
        field->TextSize(12);
        field->TextFont("System");
        field->TextColor(fw::ColorFromValue(0x000000));
        field->BackColor(fw::ColorFromValue(0xFFFFFF));
        field->ReadOnly(true);
        field->Multiline(true);
        field->Border(true);
        field->ScrollbarVertical(true);
        field->ScrollbarHorizontal(false);
        field->Left(6);
        field->Top(23);
        field->Width(388);
        field->Height(342);
        field->Enabled(true);
        field->Visible(true);
        // Places the text area inside TabPanel1, which is added first so that the parent exists
        // when the children name it.
        field->InitialParent("TabPanel1");
        // Field i goes on tab i + 1; for example, i = 2 gives EditField3 on tab 3, showing page 3.
        field->TabPanelIndex(static_cast<int32_t>(i) + 1);
        // i + 1 runs from 1 to 6 because kEditFields has six entries, which keeps HelpPageText
        // within the pages it accepts.
        field->Text(HelpPageText(static_cast<int32_t>(i) + 1));
    }
}

fw::Ref<fw::TabPanel> HelpWindow::TabPanel1() const {
    return fw::Cast<fw::TabPanel>(FindControl("TabPanel1"));
}
fw::Ref<fw::TextArea> HelpWindow::EditField1() const {
    return fw::Cast<fw::TextArea>(FindControl("EditField1"));
}
fw::Ref<fw::TextArea> HelpWindow::EditField2() const {
    return fw::Cast<fw::TextArea>(FindControl("EditField2"));
}
fw::Ref<fw::TextArea> HelpWindow::EditField3() const {
    return fw::Cast<fw::TextArea>(FindControl("EditField3"));
}
fw::Ref<fw::TextArea> HelpWindow::EditField4() const {
    return fw::Cast<fw::TextArea>(FindControl("EditField4"));
}
fw::Ref<fw::TextArea> HelpWindow::EditField5() const {
    return fw::Cast<fw::TextArea>(FindControl("EditField5"));
}
fw::Ref<fw::TextArea> HelpWindow::EditField6() const {
    return fw::Cast<fw::TextArea>(FindControl("EditField6"));
}

// Routes the File menu's Close item to this window while it is frontmost.
void HelpWindow::AddMenuHandlers() {
    AddMenuHandler("FileClose", std::function<bool()>([this] { return FileClose_Action(); }));
}

// The Close item is built with AutoEnable off, so it is enabled here; the name resolves to the
// free FileClose(), which looks in the application's menu bar.
void HelpWindow::Event_EnableMenuItems() {
    FileClose()->Enabled(true);
}

// Closes this Help window only; the main window stays open.
bool HelpWindow::FileClose_Action() {
    Close();
    return false;
}

// Returns the open Help window when there is one, so the menu's Help item never stacks copies.
fw::Ref<class HelpWindow> HelpWindow() {
    if (fw::Ref<class HelpWindow> open = fw::WindowList::FindByClass<class HelpWindow>()) return open;
    fw::Ref<class HelpWindow> w = fw::New<class HelpWindow>();
    w->Construct();
    return w;
}

fw::Ref<fw::MenuItem> FileClose() {
    return fw::Cast<fw::MenuItem>(App()->MenuBar()->FindItem("FileClose"));
}
