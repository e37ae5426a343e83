// The About window: product name and version, copyright, the icon and the target-system mark.
#pragma once

#include <cstdint>
#include <string>

#include "components/TargetSystemDisplay.h"
#include "framework/Canvas.h"
#include "framework/Label.h"
#include "framework/Picture.h"
#include "framework/Ref.h"
#include "framework/Window.h"

class AboutWindow : public fw::Window {
public:
    void Layout() override;
    void CreateControls() override;

    virtual fw::Ref<fw::Label> AppName() const;
    virtual fw::Ref<fw::Label> AppCopy() const;
    virtual fw::Ref<fw::Canvas> AppIcon() const;
    virtual fw::Ref<TargetSystemDisplay> TheTargetSystemDisplay() const;

    virtual void AppIcon_MouseExit(fw::Canvas& sender);
    virtual void AppIcon_MouseEnter(fw::Canvas& sender);
    bool Event_KeyDown(const std::string& key) override;
    bool Event_MouseDown(int32_t x, int32_t y) override;

private:
    void CreateControls0();
};

// The open About window, or a new one when there is none.
fw::Ref<class AboutWindow> AboutWindow();

// The icon and the maker's logo, loaded on first use and kept; nil while the file cannot be loaded, and then
// looked for again at the next call.
fw::Ref<fw::Picture> IconPict();
fw::Ref<fw::Picture> TovrelPict();
