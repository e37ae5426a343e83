// The game's window: the field, the gauge, the wind display, the start button and the game clock.
#pragma once

#include <cstdint>

#include "components/PeriodicTimer.h"
#include "components/PictureButton.h"
#include "framework/AppleMenuItem.h"
#include "framework/MenuItem.h"
#include "framework/Picture.h"
#include "framework/QuitMenuItem.h"
#include "framework/Ref.h"
#include "framework/Window.h"
#include "game/GameField.h"
#include "game/GameLevelControl.h"
#include "game/GameRemain.h"

// Controls and menu items are not held in fields; each accessor looks its object up by name, and
// the handlers below are attached as lambdas in CreateControls0.
class MainWindow : public fw::Window {
public:
    // The window's game clock: a periodic timer that a window can hold like a control.
    class GameHeltzTimer : public PeriodicTimer {
    public:
        // The constructor runs Constructor so the window can hold the timer as a control built
        // through fw::New.
        GameHeltzTimer() { Constructor(); }
        void Constructor() {}
    };

    void Layout() override;
    void CreateControls() override;
    // Called by CreateControls; it adds the controls and attaches their event handlers.
    void CreateControls0();

    // Each call looks the control up again by name; GameHeltz is returned as its base class
    // PeriodicTimer.
    fw::Ref<class GameRemain> TheGameRemain() const;
    fw::Ref<GameField> TheGameField() const;
    fw::Ref<PictureButton> StartButton() const;
    fw::Ref<GameLevelControl> TheGameLevel() const;
    fw::Ref<PeriodicTimer> GameHeltz() const;

    // Event handlers: Created, SetUp, MouseDown and PeriodicAction come from the controls, and
    // UpdateRemain and UpdateStatus from the field.
    virtual void TheGameRemain_Created(class GameRemain& sender);
    virtual void TheGameField_UpdateRemain(GameField& sender, int32_t seconds);
    virtual void TheGameField_UpdateStatus(GameField& sender, bool ready);
    virtual void TheGameField_Created(GameField& sender);
    virtual void StartButton_SetUp(PictureButton& sender);
    virtual void StartButton_Action(PictureButton& sender);
    virtual void TheGameLevel_Created(GameLevelControl& sender);
    virtual bool TheGameLevel_MouseDown(GameLevelControl& sender, int32_t x, int32_t y);
    virtual void GameHeltz_PeriodicAction(PeriodicTimer& sender, int32_t load);

    // Accessors for the bar's items, each looked up by name in this window's menu bar at every
    // call.
    fw::Ref<fw::MenuItem> UntitledMenu0() const;
    fw::Ref<fw::MenuItem> HelpApp() const;
    fw::Ref<fw::AppleMenuItem> AppleAbout() const;
    fw::Ref<fw::MenuItem> UntitledMenu1() const;
    fw::Ref<fw::MenuItem> GameMenuSound() const;
    // index selects one of the copies built for steps 0 to 9.
    fw::Ref<fw::MenuItem> GameMenuSoundVol(int32_t index) const;
    fw::Ref<fw::MenuItem> UntitledMenu2() const;
    fw::Ref<fw::MenuItem> GameMenuLevelG() const;
    // index selects one of the copies built for levels 0 to 9.
    fw::Ref<fw::MenuItem> GameMenuLevel(int32_t index) const;
    fw::Ref<fw::MenuItem> UntitledMenu3() const;
    fw::Ref<fw::MenuItem> GameMenuStart() const;
    fw::Ref<fw::MenuItem> UntitledMenu4() const;
    fw::Ref<fw::MenuItem> EditClear() const;
    fw::Ref<fw::MenuItem> EditPaste() const;
    fw::Ref<fw::MenuItem> EditCopy() const;
    fw::Ref<fw::MenuItem> EditCut() const;
    fw::Ref<fw::MenuItem> UntitledMenu5() const;
    fw::Ref<fw::MenuItem> EditUndo() const;
    fw::Ref<fw::MenuItem> UntitledMenu6() const;
    fw::Ref<fw::QuitMenuItem> FileQuit() const;
    fw::Ref<fw::MenuItem> UntitledMenu7() const;
    fw::Ref<fw::MenuItem> FileClose() const;

    // Menu handlers: the level and volume handlers receive the index of the chosen copy.
    void AddMenuHandlers() override;
    void Event_EnableMenuItems() override;
    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;
    virtual bool GameMenuStart_Action();
    virtual bool GameMenuLevel_Action(int32_t index);
    virtual bool GameMenuSoundVol_Action(int32_t index);
    // Changes the level only while the game is ready, then updates the display and saves the
    // level.
    virtual void SetGameLevel(int32_t level);

private:
    // Name lookups shared by the accessors above.
    template <class T>
    fw::Ref<T> ControlNamed(const char* name) const;
    fw::Ref<fw::MenuItem> ItemNamed(const char* name) const;
};

// The main window that the platform holds, or a new one built and opened.
fw::Ref<class MainWindow> MainWindow();

// Start button pictures for the normal, pushed and disabled states; each is loaded once and kept.
fw::Ref<fw::Picture> StartButtonPictN();
fw::Ref<fw::Picture> StartButtonPictR();
fw::Ref<fw::Picture> StartButtonPictD();
