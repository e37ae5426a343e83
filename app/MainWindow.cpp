// The main window: its layout and controls, and the wiring of the game, the settings and the menus.
#include "app/MainWindow.h"

#include "app/Appl.h"
#include "app/Menu.h"
#include "framework/Color.h"
#include "framework/ResourcePicture.h"
#include "framework/Text.h"
#include "framework/WindowList.h"

namespace {

// The four visible controls: geometry and the properties they share.
template <class C>
void PlaceControl(C& c, int32_t left, int32_t top, int32_t width, int32_t height) {
    // Shared by the three game canvases and the start button; the timer is set up separately
    // because it has no geometry.
    c.Index(std::numeric_limits<int32_t>::min());
    c.Left(left);
    c.Top(top);
    c.Width(width);
    c.Height(height);
    c.Visible(true);
    c.Enabled(true);
}

}  // namespace

// Normal picture of the start button, set as its backdrop in CreateControls0; R and D below are
// handed to the button in StartButton_SetUp for the pushed and disabled states.
fw::Ref<fw::Picture> StartButtonPictN() {
    static fw::ResourcePicture picture("StartButtonPictN.png");
    return picture.Get();
}

fw::Ref<fw::Picture> StartButtonPictR() {
    static fw::ResourcePicture picture("StartButtonPictR.png");
    return picture.Get();
}

fw::Ref<fw::Picture> StartButtonPictD() {
    static fw::ResourcePicture picture("StartButtonPictD.png");
    return picture.Get();
}

// Walks the open windows and returns the first one that is a MainWindow; only when none is found
// is a new one built and constructed.
fw::Ref<class MainWindow> MainWindow() {
    for (int32_t i = 0; i < fw::WindowCount(); ++i) {
        fw::Ref<fw::Window> w = fw::WindowAt(i);
        if (dynamic_cast<class MainWindow*>(w.Raw())) return fw::Cast<class MainWindow>(w);
    }
    fw::Ref<class MainWindow> w = fw::New<class MainWindow>();
    w->Construct();
    return w;
}

void MainWindow::Layout() {
    // Installs the shared bar from Menu(), which is built on first use and then reused.
    MenuBar(::Menu());
    Title("ひそもり");
    Width(416);
    Height(296);
    MinWidth(416);
    MinHeight(296);
    MaxWidth(416);
    MaxHeight(296);
    Resizeable(false);
    HasBackColor(true);
    // Fixed size: the minimum and maximum equal 416 by 296, and resizing is off.
    BackColor(fw::ColorFromValue(0xCC9966));
    CloseButton(true);
    MinimizeButton(true);
    MaximizeButton(false);
    Visible(true);
}

void MainWindow::CreateControls() {
    CreateControls0();
}

void MainWindow::CreateControls0() {
    // Each control is added before its accessor is used, because every accessor finds the control
    // by name.
    AddControl("TheGameRemain", fw::New<class GameRemain>());
    PlaceControl(*TheGameRemain(), 57, 280, 303, 8);
    // Created handlers get the base OffscreenCanvas; the static_cast relies on the sender being
    // the control the handler was attached to.
    TheGameRemain()->Created.Attach(
        [this](OffscreenCanvas& s) { TheGameRemain_Created(static_cast<class GameRemain&>(s)); });

    AddControl("TheGameField", fw::New<GameField>());
    PlaceControl(*TheGameField(), 14, 14, 388, 260);
    // The field reports the remaining seconds and its ready state through these two events; the
    // window passes them on to the gauge, the button and the level display.
    TheGameField()->UpdateRemain.Attach(
        [this](GameField& s, int32_t seconds) { TheGameField_UpdateRemain(s, seconds); });
    TheGameField()->UpdateStatus.Attach(
        [this](GameField& s, bool ready) { TheGameField_UpdateStatus(s, ready); });
    TheGameField()->Created.Attach(
        [this](OffscreenCanvas& s) { TheGameField_Created(static_cast<GameField&>(s)); });

    AddControl("StartButton", fw::New<PictureButton>());
    StartButton()->Backdrop(StartButtonPictN());
    PlaceControl(*StartButton(), 369, 277, 30, 15);
    // SetUp hands the button its pushed and disabled pictures and disables it until the field
    // reports it is ready.
    StartButton()->SetUp.Attach([this](PictureButton& s) { StartButton_SetUp(s); });
    StartButton()->Action.Attach([this](PictureButton& s) { StartButton_Action(s); });

    AddControl("TheGameLevel", fw::New<GameLevelControl>());
    PlaceControl(*TheGameLevel(), 17, 277, 30, 15);
    TheGameLevel()->Created.Attach(
        [this](OffscreenCanvas& s) { TheGameLevel_Created(static_cast<GameLevelControl&>(s)); });
    // The lambda's result is passed back to the canvas's MouseDown.
    TheGameLevel()->MouseDown.Attach([this](fw::Canvas& s, int32_t x, int32_t y) {
        return TheGameLevel_MouseDown(static_cast<GameLevelControl&>(s), x, y);
    });

    AddControl("GameHeltz", fw::New<GameHeltzTimer>());
    // Mode and period set here; Event_Open later calls Setup and starts the timer.
    GameHeltz()->Mode(0);
    GameHeltz()->Period(20);
    GameHeltz()->PeriodicAction.Attach(
        [this](PeriodicTimer& s, int32_t load) { GameHeltz_PeriodicAction(s, load); });
}

// Looks the control up by name on every call and casts it to T; no control reference is cached in
// a field.
template <class T>
fw::Ref<T> MainWindow::ControlNamed(const char* name) const {
    return fw::Cast<T>(FindControl(name));
}

fw::Ref<class GameRemain> MainWindow::TheGameRemain() const {
    return ControlNamed<class GameRemain>("TheGameRemain");
}
fw::Ref<GameField> MainWindow::TheGameField() const {
    return ControlNamed<GameField>("TheGameField");
}
fw::Ref<PictureButton> MainWindow::StartButton() const {
    return ControlNamed<PictureButton>("StartButton");
}
fw::Ref<GameLevelControl> MainWindow::TheGameLevel() const {
    return ControlNamed<GameLevelControl>("TheGameLevel");
}
fw::Ref<PeriodicTimer> MainWindow::GameHeltz() const {
    return ControlNamed<PeriodicTimer>("GameHeltz");
}

// Finds an item by name in this window's own bar; AppleAbout and FileQuit below repeat the lookup
// because they cast to other item classes.
fw::Ref<fw::MenuItem> MainWindow::ItemNamed(const char* name) const {
    return fw::Cast<fw::MenuItem>(MenuBar()->FindItem(name));
}

fw::Ref<fw::MenuItem> MainWindow::UntitledMenu0() const {
    return ItemNamed("UntitledMenu0");
}
fw::Ref<fw::MenuItem> MainWindow::HelpApp() const {
    return ItemNamed("HelpApp");
}
fw::Ref<fw::AppleMenuItem> MainWindow::AppleAbout() const {
    return fw::Cast<fw::AppleMenuItem>(MenuBar()->FindItem("AppleAbout"));
}
fw::Ref<fw::MenuItem> MainWindow::UntitledMenu1() const {
    return ItemNamed("UntitledMenu1");
}
fw::Ref<fw::MenuItem> MainWindow::GameMenuSound() const {
    return ItemNamed("GameMenuSound");
}
// Item copies share the name "GameMenuSoundVol" and differ only by the index that Menu gives them,
// so index picks one of the ten steps.
fw::Ref<fw::MenuItem> MainWindow::GameMenuSoundVol(int32_t index) const {
    return fw::Cast<fw::MenuItem>(MenuBar()->FindItem("GameMenuSoundVol", index));
}
fw::Ref<fw::MenuItem> MainWindow::UntitledMenu2() const {
    return ItemNamed("UntitledMenu2");
}
fw::Ref<fw::MenuItem> MainWindow::GameMenuLevelG() const {
    return ItemNamed("GameMenuLevelG");
}
fw::Ref<fw::MenuItem> MainWindow::GameMenuLevel(int32_t index) const {
    return fw::Cast<fw::MenuItem>(MenuBar()->FindItem("GameMenuLevel", index));
}
fw::Ref<fw::MenuItem> MainWindow::UntitledMenu3() const {
    return ItemNamed("UntitledMenu3");
}
fw::Ref<fw::MenuItem> MainWindow::GameMenuStart() const {
    return ItemNamed("GameMenuStart");
}
fw::Ref<fw::MenuItem> MainWindow::UntitledMenu4() const {
    return ItemNamed("UntitledMenu4");
}
fw::Ref<fw::MenuItem> MainWindow::EditClear() const {
    return ItemNamed("EditClear");
}
fw::Ref<fw::MenuItem> MainWindow::EditPaste() const {
    return ItemNamed("EditPaste");
}
fw::Ref<fw::MenuItem> MainWindow::EditCopy() const {
    return ItemNamed("EditCopy");
}
fw::Ref<fw::MenuItem> MainWindow::EditCut() const {
    return ItemNamed("EditCut");
}
fw::Ref<fw::MenuItem> MainWindow::UntitledMenu5() const {
    return ItemNamed("UntitledMenu5");
}
fw::Ref<fw::MenuItem> MainWindow::EditUndo() const {
    return ItemNamed("EditUndo");
}
fw::Ref<fw::MenuItem> MainWindow::UntitledMenu6() const {
    return ItemNamed("UntitledMenu6");
}
fw::Ref<fw::QuitMenuItem> MainWindow::FileQuit() const {
    return fw::Cast<fw::QuitMenuItem>(MenuBar()->FindItem("FileQuit"));
}
fw::Ref<fw::MenuItem> MainWindow::UntitledMenu7() const {
    return ItemNamed("UntitledMenu7");
}
fw::Ref<fw::MenuItem> MainWindow::FileClose() const {
    return ItemNamed("FileClose");
}

void MainWindow::TheGameRemain_Created(class GameRemain& sender) {
    sender.CreateOffscreen(8, true);
}

void MainWindow::TheGameLevel_Created(GameLevelControl& sender) {
    sender.CreateOffscreen(8, true);
}

// Sets the default data before reading, then reads part 1 as the level number and part 2 as the
// sound status; the settings object must already exist, which Appl's Open event ensures.
void MainWindow::TheGameField_Created(GameField& sender) {
    sender.CreateOffscreen(8, true);
    App()->ItsPrefs->DefaultData("61");
    TheGameField()->SetGameLevel(static_cast<int32_t>(fw::Val(App()->ItsPrefs->GetPartData(1, 1))));
    TheGameField()->RestoreSoundStatus(App()->ItsPrefs->GetPartData(2, 1));
}

void MainWindow::TheGameField_UpdateRemain(GameField&, int32_t seconds) {
    TheGameRemain()->SetValue(seconds);
}

// Besides enabling or disabling the button, this refreshes the level display from the field, so
// the display follows level changes made anywhere.
void MainWindow::TheGameField_UpdateStatus(GameField& sender, bool ready) {
    if (ready)
        StartButton()->ButtonEnable();
    else
        StartButton()->ButtonDisable();
    TheGameLevel()->SetValue(sender.RefGameLevel());
}

void MainWindow::StartButton_SetUp(PictureButton& sender) {
    sender.SetPictureOnPushed(StartButtonPictR());
    sender.SetPictureOnDisabled(StartButtonPictD());
    sender.ButtonDisable();
}

// Ignores presses while the field is not ready.
void MainWindow::StartButton_Action(PictureButton&) {
    if (TheGameField()->IsGameReady()) TheGameField()->GameStart();
}

// Pops up the level submenu only while the game is ready; true is returned either way.
bool MainWindow::TheGameLevel_MouseDown(GameLevelControl&, int32_t, int32_t) {
    if (TheGameField()->IsGameReady()) (void)GameMenuLevelG()->PopUp();
    return true;
}

// Each tick advances the game, repaints at once and then plays the queued sounds, so the sound
// follows the frame just drawn.
void MainWindow::GameHeltz_PeriodicAction(PeriodicTimer&, int32_t) {
    TheGameField()->GameStep();
    UpdateNow();
    TheGameField()->PlaySoundQueue();
}

// A handler for an item name with copies gets the chosen copy's index; for example, picking level
// 4 calls GameMenuLevel_Action(4).
void MainWindow::AddMenuHandlers() {
    AddMenuHandler("GameMenuStart", std::function<bool()>([this] { return GameMenuStart_Action(); }));
    AddMenuHandler("GameMenuLevel",
                   std::function<bool(int32_t)>([this](int32_t i) { return GameMenuLevel_Action(i); }));
    AddMenuHandler("GameMenuSoundVol",
                   std::function<bool(int32_t)>([this](int32_t i) { return GameMenuSoundVol_Action(i); }));
}

// No readiness check here, because Event_EnableMenuItems enables this item only while the game is
// ready.
bool MainWindow::GameMenuStart_Action() {
    TheGameField()->GameStart();
    return true;
}

bool MainWindow::GameMenuLevel_Action(int32_t index) {
    SetGameLevel(index);
    return true;
}

// The volume is set first and then saved, so part 2 of the settings holds the new step.
bool MainWindow::GameMenuSoundVol_Action(int32_t index) {
    TheGameField()->SetSoundVolume(index);
    App()->ItsPrefs->SetPartData(TheGameField()->SaveSoundStatus(), 2);
    return true;
}

// Nothing is stored when the game is not ready or the level is unchanged; otherwise, for example,
// level 7 updates the field and display and stores "7" as part 1.
void MainWindow::SetGameLevel(int32_t level) {
    if (!TheGameField()->IsGameReady()) return;
    if (TheGameField()->RefGameLevel() == level) return;
    TheGameField()->SetGameLevel(level);
    TheGameLevel()->SetValue(level);
    App()->ItsPrefs->SetPartData(fw::Format(level, "0"), 1);
}

// The current level's item is only checked; its enabled state is not touched. Every other level
// item follows the ready state, while every other volume item stays enabled.
void MainWindow::Event_EnableMenuItems() {
    bool ready = TheGameField()->IsGameReady();
    GameMenuStart()->Enabled(ready);
    GameMenuLevelG()->Enabled(ready);
    // Levels and volume steps both run from 0 to 9, the copies that Menu builds.
    for (int32_t i = 0; i <= 9; ++i) {
        if (TheGameField()->RefGameLevel() == i) {
            GameMenuLevel(i)->Checked(true);
        } else {
            GameMenuLevel(i)->Checked(false);
            GameMenuLevel(i)->Enabled(ready);
        }
    }
    int32_t step = TheGameField()->RefSoundVolume();
    for (int32_t i = 0; i <= 9; ++i) {
        if (i == step) {
            GameMenuSoundVol(i)->Checked(true);
        } else {
            GameMenuSoundVol(i)->Checked(false);
            GameMenuSoundVol(i)->Enabled(true);
        }
    }
}

void MainWindow::Event_Open() {
    GameHeltz()->Setup(20, 100);
    GameHeltz()->TimerStart(0);
}

// False lets the close go ahead; when the window closes on its own and others are open, all the
// others are closed first.
bool MainWindow::Event_CancelClose(bool appQuitting) {
    if (appQuitting) return false;
    if (fw::WindowCount() > 1) {
        for (int32_t i = 0; i <= fw::WindowCount() - 1; ++i) {
            fw::Ref<fw::Window> w = fw::WindowAt(i);
            if (w.Raw() != this) w->Close();
        }
    }
    return false;
}
