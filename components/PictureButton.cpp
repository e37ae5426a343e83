// Picture buttons: press following, hot pixels from the mask, the hover cursor and the face.
#include "components/PictureButton.h"

#include "framework/System.h"

// Acts only while a press is in progress with the hover cursor shown; at other times the hover
// state is left to CursorUpdate.
void PictureButton::Event_MouseExit() {
    if (!(ButtonActive && CursorOn)) return;
    MouseCursor(nullptr);
    MouseOut.Raise(*this);
    CursorOn = false;
}

void PictureButton::Event_MouseMove(int32_t, int32_t) {
    // While a button is held the cursor is left alone, and Event_MouseUp brings it up to date on
    // release.
    if (!fw::System::MouseDown()) CursorUpdate();
}

void PictureButton::Event_MouseDrag(int32_t x, int32_t y) {
    if (!ButtonActive) return;
    // Drag coordinates can fall outside the control, so the bounds are checked before the mask.
    // The face is repainted only when the pushed state flips, not on every drag event.
    bool hit = 0 <= x && x < Width() && 0 <= y && y < Height() && IsPressHot(x, y);
    if (hit && !ButtonPushed) {
        ButtonPushed = true;
        Refresh(false);
    } else if (!hit && ButtonPushed) {
        ButtonPushed = false;
        Refresh(false);
    }
}

void PictureButton::Event_MouseUp(int32_t, int32_t) {
    if (ButtonActive) {
        if (ButtonPushed) {
            ButtonPushed = false;
            // Disabling before the repaint makes the released button draw its disabled face, and
            // Event_MouseDown then refuses further presses.
            if (SelfDisableMode) ButtonEnabled = false;
            Refresh(false);
            Action.Raise(*this);
        }
        // A release off the hot area raises no Action, because the drag has already cleared
        // ButtonPushed; the press ends either way.
        ButtonActive = false;
    }
    CursorUpdate();
}

bool PictureButton::Event_MouseDown(int32_t x, int32_t y) {
    if (!ButtonEnabled) return false;
    // Presses arrive inside the control, so only the mask decides.
    if (IsPressHot(x, y)) {
        ButtonPushed = true;
        ButtonActive = true;
        Refresh(false);
    }
    // An enabled button returns true even where the mask misses. ButtonActive then stays false, so
    // drag and release only update the cursor.
    return true;
}

void PictureButton::Event_Paint(fw::Graphics&) {
    fw::Ref<fw::Picture> face;
    if (!ButtonEnabled)
        face = PictureOnDisabled;
    else if (ButtonPushed)
        face = PictureOnPushed;
    else
        face = PictureOnEnabled;
    // A state without its picture draws nothing: the holder has not given it yet.
    Graphics()->DrawPicture(face, 0, 0);
}

void PictureButton::Event_Open() {
    // All three faces start as the backdrop laid out on the control. The backdrop is then cleared
    // so it is not drawn under the face, and SetUp comes last so its handlers can set the real
    // faces.
    PictureOnEnabled = Backdrop();
    PictureOnDisabled = Backdrop();
    PictureOnPushed = Backdrop();
    Backdrop(nullptr);
    MaskPicture = nullptr;
    ButtonCursor = nullptr;
    SelfDisableMode = false;
    ButtonEnabled = true;
    ButtonPushed = false;
    ButtonActive = false;
    CursorOn = false;
    SetUp.Raise(*this);
}

void PictureButton::ButtonEnable() {
    ButtonEnabled = true;
    Refresh(false);
    // Re-checked here because CursorUpdate shows the hover cursor only on an enabled button.
    CursorUpdate();
}

void PictureButton::ButtonDisable() {
    ButtonEnabled = false;
    Refresh(false);
    CursorUpdate();
}

void PictureButton::SetPictureOnEnabled(const fw::Ref<fw::Picture>& picture) {
    PictureOnEnabled = picture;
}
void PictureButton::SetPictureOnDisabled(const fw::Ref<fw::Picture>& picture) {
    PictureOnDisabled = picture;
}
void PictureButton::SetPictureOnPushed(const fw::Ref<fw::Picture>& picture) {
    PictureOnPushed = picture;
}

void PictureButton::SetMask(const fw::Ref<fw::Picture>& picture) {
    // Reading the size first throws for nil before the old mask is touched.
    auto mask = fw::New<fw::Picture>(picture->Width(), picture->Height(), 1);
    mask->Graphics()->UseOldRenderer(true);
    mask->Graphics()->DrawPicture(picture, 0, 0);
    MaskPicture = mask;
}

std::string PictureButton::VersionInfo() const {
    return "2012-04-28,1";
}

void PictureButton::SetCursor(const fw::Ref<fw::MouseCursor>& cursor) {
    ButtonCursor = cursor;
}

void PictureButton::CursorUpdate() {
    bool over = false;
    // With no cursor set, or on a disabled button, over stays false, which takes down a cursor
    // already shown.
    if (ButtonCursor && ButtonEnabled) {
        if (!MaskPicture) {
            over = true;
        } else {
            int32_t x = MouseX() - Left();
            int32_t y = MouseY() - Top();
            over = 0 <= x && x < Width() && 0 <= y && y < Height() && IsCursorHot(x, y);
        }
    }
    // The cursor and events change only on a transition, so MouseIn and MouseOut alternate rather
    // than repeating on every move.
    if (over && !CursorOn) {
        MouseCursor(ButtonCursor);
        MouseIn.Raise(*this);
        CursorOn = true;
    } else if (!over && CursorOn) {
        MouseCursor(nullptr);
        MouseOut.Raise(*this);
        CursorOn = false;
    }
}

void PictureButton::SetSelfDisable(bool selfDisable) {
    SelfDisableMode = selfDisable;
}

bool PictureButton::RefButtonEnable() const {
    return ButtonEnabled;
}

bool PictureButton::MaskPixel(int32_t x, int32_t y, fw::Color& color) {
    if (x < 0 || y < 0 || x >= MaskPicture->Width() || y >= MaskPicture->Height()) return false;
    color = MaskPicture->Graphics()->Pixel(x, y);
    return true;
}

bool PictureButton::IsPressHot(int32_t x, int32_t y) {
    if (!MaskPicture) return true;
    fw::Color c;
    // A press hits any pixel darker than half brightness, while the cursor needs pure black. A
    // grey pixel of brightness 0.3 therefore takes presses without showing the hover cursor.
    return MaskPixel(x, y, c) && c.Brightness() < 0.5;
}

bool PictureButton::IsCursorHot(int32_t x, int32_t y) {
    if (!MaskPicture) return true;
    fw::Color c;
    return MaskPixel(x, y, c) && c == fw::RGB(0, 0, 0);
}
