// The Help window: six tabbed pages of read-only text; it owns the File menu's Close item.
#pragma once

#include "framework/MenuItem.h"
#include "framework/Ref.h"
#include "framework/TabPanel.h"
#include "framework/TextArea.h"
#include "framework/Window.h"

class HelpWindow : public fw::Window {
public:
    void Layout() override;
    void CreateControls() override;

    virtual fw::Ref<fw::TabPanel> TabPanel1() const;
    virtual fw::Ref<fw::TextArea> EditField1() const;
    virtual fw::Ref<fw::TextArea> EditField2() const;
    virtual fw::Ref<fw::TextArea> EditField3() const;
    virtual fw::Ref<fw::TextArea> EditField4() const;
    virtual fw::Ref<fw::TextArea> EditField5() const;
    virtual fw::Ref<fw::TextArea> EditField6() const;

    void AddMenuHandlers() override;
    void Event_EnableMenuItems() override;
    virtual bool FileClose_Action();

private:
    void CreateControls0();
};

// The open Help window, or a new one (on its first tab) when there is none.
fw::Ref<class HelpWindow> HelpWindow();

// The File menu's Close item, looked up by name in the application's menu bar at every call; nil when the bar
// has no such item.
fw::Ref<fw::MenuItem> FileClose();
