// The About window and its two pictures.
#include "app/AboutWindow.h"

#include "framework/Color.h"
#include "framework/ResourcePicture.h"
#include "framework/WindowList.h"

namespace {

// Gives a label the shared look of this window's labels (12-point System font, black, not bold,
// alignment 0) plus the given geometry and text, so both labels differ only in place, size and
// text.
void ApplyLabelProperties(fw::Label& label, int32_t left, int32_t top, int32_t width, int32_t height,
                          const std::string& text) {
    label.TextSize(12);
    label.TextFont("System");
    label.TextAlign(0);
    label.TextColor(fw::ColorFromValue(0x000000));
    label.Bold(false);
    label.Left(left);
    label.Top(top);
    label.Width(width);
    label.Height(height);
    label.Enabled(true);
    label.Visible(true);
    label.TabPanelIndex(0);
    label.Text(text);
}

}  // namespace

// The picture object is a function-local static, so it is built on the first call and kept, while
// Get() is asked again on every call.
fw::Ref<fw::Picture> IconPict() {
    static fw::ResourcePicture picture("IconPict.png");
    return picture.Get();
}

fw::Ref<fw::Picture> TovrelPict() {
    static fw::ResourcePicture picture("TovrelPict.png");
    return picture.Get();
}

// Minimum and maximum sizes equal the size and resizing is off, so the window stays 200 by 80;
// with no title-bar buttons, it is closed through the key and mouse handlers below.
void AboutWindow::Layout() {
    Title("ひそもりについて");
    Width(200);
    Height(80);
    MinWidth(200);
    MinHeight(80);
    MaxWidth(200);
    MaxHeight(80);
    Resizeable(false);
    HasBackColor(true);
    BackColor(fw::ColorFromValue(0xFFFFFF));
    CloseButton(false);
    MinimizeButton(false);
    MaximizeButton(false);
    Visible(true);
}

void AboutWindow::CreateControls() {
    CreateControls0();
}

void AboutWindow::CreateControls0() {
    // The accessors find controls by name, so each AddControl must come before the accessor call
    // that configures that control.
    AddControl("AppName", fw::New<fw::Label>());
    ApplyLabelProperties(*AppName(), 64, 24, 100, 16, "ひそもり 10.0.1");

    AddControl("AppCopy", fw::New<fw::Label>());
    ApplyLabelProperties(*AppCopy(), 16, 56, 180, 16, "Copyright © 2026 ひそもり Team");

    AddControl("AppIcon", fw::New<fw::Canvas>());
    fw::Ref<fw::Canvas> icon = AppIcon();
    icon->Backdrop(IconPict());
    icon->Left(16);
    icon->Top(16);
    icon->Width(32);
    icon->Height(32);
    icon->Enabled(true);
    icon->Visible(true);
    icon->TabPanelIndex(0);
    // The two handlers swap the canvas backdrop: TovrelPict while the pointer is over the icon,
    // IconPict again when it leaves.
    icon->MouseExit.Attach([this](fw::Canvas& sender) { AppIcon_MouseExit(sender); });
    icon->MouseEnter.Attach([this](fw::Canvas& sender) { AppIcon_MouseEnter(sender); });

    AddControl("TheTargetSystemDisplay", fw::New<TargetSystemDisplay>());
    fw::Ref<TargetSystemDisplay> mark = TheTargetSystemDisplay();
    mark->Left(180);
    mark->Top(3);
    mark->Width(16);
    mark->Height(8);
    mark->Enabled(true);
    mark->Visible(true);
    mark->TabPanelIndex(0);
}

fw::Ref<fw::Label> AboutWindow::AppName() const {
    return fw::Cast<fw::Label>(FindControl("AppName"));
}
fw::Ref<fw::Label> AboutWindow::AppCopy() const {
    return fw::Cast<fw::Label>(FindControl("AppCopy"));
}
fw::Ref<fw::Canvas> AboutWindow::AppIcon() const {
    return fw::Cast<fw::Canvas>(FindControl("AppIcon"));
}
fw::Ref<TargetSystemDisplay> AboutWindow::TheTargetSystemDisplay() const {
    return fw::Cast<TargetSystemDisplay>(FindControl("TheTargetSystemDisplay"));
}

void AboutWindow::AppIcon_MouseExit(fw::Canvas& sender) {
    sender.Backdrop(IconPict());
}

void AboutWindow::AppIcon_MouseEnter(fw::Canvas& sender) {
    sender.Backdrop(TovrelPict());
}

// Any key closes the window; false is returned after the close.
bool AboutWindow::Event_KeyDown(const std::string&) {
    Close();
    return false;
}

// A click anywhere on the window, whatever its position, closes it in the same way.
bool AboutWindow::Event_MouseDown(int32_t, int32_t) {
    Close();
    return false;
}

// An open AboutWindow is reused, so repeated calls do not stack a second copy; only when none is
// found is one built and constructed.
fw::Ref<class AboutWindow> AboutWindow() {
    if (fw::Ref<class AboutWindow> open = fw::WindowList::FindByClass<class AboutWindow>()) return open;
    fw::Ref<class AboutWindow> w = fw::New<class AboutWindow>();
    w->Construct();
    return w;
}
