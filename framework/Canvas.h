// A control that draws itself: backdrop, paint event, and mouse events with the press-capture rule.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/Event.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/RectControl.h"

namespace fw {

class Surface;

class Canvas : public RectControl {
public:
    Canvas();
    ~Canvas() override;

    // Drawn under the paint at the control's top-left corner, at its own size.
    Ref<Picture> Backdrop() const { return backdrop_; }
    void Backdrop(const Ref<Picture>& p);

    // The control's own drawing context: what is drawn here shows on the control.
    Ref<fw::Graphics> Graphics();

    // The handlers of the canvas's events. Each raises the holder's event of the same name unless a
    // subclass takes it. A MouseDown that returns true receives the press's drags and its release.
    virtual void Event_Paint(fw::Graphics& g) { Paint.Raise(*this, g); }
    virtual bool Event_MouseDown(int32_t x, int32_t y) { return MouseDown.Raise(*this, x, y); }
    virtual void Event_MouseDrag(int32_t x, int32_t y) { MouseDrag.Raise(*this, x, y); }
    virtual void Event_MouseUp(int32_t x, int32_t y) { MouseUp.Raise(*this, x, y); }
    virtual void Event_MouseMove(int32_t x, int32_t y) { MouseMove.Raise(*this, x, y); }
    virtual void Event_MouseEnter() { MouseEnter.Raise(*this); }
    virtual void Event_MouseExit() { MouseExit.Raise(*this); }

    Event<void(Canvas&, fw::Graphics&)> Paint;
    Event<bool(Canvas&, int32_t, int32_t)> MouseDown;
    Event<void(Canvas&, int32_t, int32_t)> MouseDrag;
    Event<void(Canvas&, int32_t, int32_t)> MouseUp;
    Event<void(Canvas&, int32_t, int32_t)> MouseMove;
    Event<void(Canvas&)> MouseEnter;
    Event<void(Canvas&)> MouseExit;

    void Refresh(bool eraseBackground = true) override;

    // The face was painted for a flush and only waits to be shown (toolkit layer).
    bool TakeFaceFresh() {
        bool fresh = faceFresh_;
        faceFresh_ = false;
        return fresh;
    }
    // Keeps what was shown, so that a repaint whose face did not change can be skipped.
    void NotePresented();

    // Called by the toolkit layer.
    void PaintFace();
    void DeliverMouseDown(int32_t x, int32_t y);
    void DeliverMouseMove(int32_t x, int32_t y, bool buttonDown);
    void DeliverMouseUp(int32_t x, int32_t y);
    void DeliverMouseEnter();
    void DeliverMouseExit();
    bool PressCaptured() const { return pressCaptured_; }
    Surface& Face() const { return *face_; }

protected:
    void RequestRepaint() override;
    void FlushRefresh() override;

private:
    Ref<Picture> backdrop_;
    std::shared_ptr<Surface> presented_;
    bool faceFresh_ = false;
    std::shared_ptr<Surface> face_;
    Ref<fw::Graphics> graphics_;
    bool pressCaptured_ = false;
    bool mouseInside_ = false;
    bool eraseNext_ = true;
    bool painting_ = false;
};

}  // namespace fw
