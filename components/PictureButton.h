// A push button drawn from pictures, with an optional hit mask, hover cursor and self-disabling.
#pragma once

#include <cstdint>
#include <string>

#include "framework/Canvas.h"
#include "framework/Color.h"
#include "framework/Event.h"
#include "framework/Graphics.h"
#include "framework/MouseCursor.h"
#include "framework/Picture.h"

// A push button drawn from one picture per state, where an optional mask limits the points that
// take a press and show the hover cursor.
class PictureButton : public fw::Canvas {
public:
    PictureButton() = default;

    void Event_MouseExit() override;
    void Event_MouseMove(int32_t x, int32_t y) override;
    void Event_MouseDrag(int32_t x, int32_t y) override;
    void Event_MouseUp(int32_t x, int32_t y) override;
    bool Event_MouseDown(int32_t x, int32_t y) override;
    void Event_Paint(fw::Graphics& g) override;
    void Event_Open() override;
    virtual void ButtonEnable();
    virtual void ButtonDisable();
    virtual void SetPictureOnEnabled(const fw::Ref<fw::Picture>& picture);
    virtual void SetPictureOnDisabled(const fw::Ref<fw::Picture>& picture);
    virtual void SetPictureOnPushed(const fw::Ref<fw::Picture>& picture);
    virtual void SetMask(const fw::Ref<fw::Picture>& picture);
    virtual std::string VersionInfo() const;
    virtual void SetCursor(const fw::Ref<fw::MouseCursor>& cursor);
    virtual void SetSelfDisable(bool selfDisable);
    virtual bool RefButtonEnable() const;

    // Raised when a press that hit the mask is released while the button is still pushed.
    fw::Event<void(PictureButton&)> Action;
    // Raised at the end of Event_Open, after the defaults are set.
    fw::Event<void(PictureButton&)> SetUp;
    fw::Event<void(PictureButton&)> MouseIn;
    fw::Event<void(PictureButton&)> MouseOut;

protected:
    virtual void CursorUpdate();

    fw::Ref<fw::Picture> PictureOnEnabled;
    fw::Ref<fw::Picture> PictureOnPushed;
    fw::Ref<fw::Picture> PictureOnDisabled;
    bool ButtonEnabled = false;
    bool ButtonPushed = false;
    // A nil mask makes every point of the control hot.
    fw::Ref<fw::Picture> MaskPicture;  // depth 1
    fw::Ref<fw::MouseCursor> ButtonCursor;
    // Whether the hover cursor is currently set, so that MouseIn and MouseOut are raised only on a
    // change.
    bool CursorOn = false;
    // When set, a completed press disables the button before Action is raised.
    bool SelfDisableMode = false;
    // True from a press that hit the mask until the mouse goes up; only then do drags move
    // ButtonPushed.
    bool ButtonActive = false;

private:
    // The mask's colour at (x, y); false where the point lies outside the mask.
    bool MaskPixel(int32_t x, int32_t y, fw::Color& color);
    bool IsPressHot(int32_t x, int32_t y);
    bool IsCursorHot(int32_t x, int32_t y);
};
