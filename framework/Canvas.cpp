// Canvases: a face surface that the backdrop and the paint event draw into, shown on the widget.
#include "framework/Canvas.h"

#include "framework/Platform.h"
#include "framework/Surface.h"
#include "framework/ToolkitWidgets.h"

namespace fw {

Canvas::Canvas() : face_(std::make_shared<Surface>(1, 1, 32)) {
    face_->changed = [this] {
        // Drawing outside a paint shows at the next update.
        if (!painting_ && Widget()) Widget()->update();
    };
}

Canvas::~Canvas() {
    face_->changed = nullptr;
}

void Canvas::Backdrop(const Ref<Picture>& p) {
    backdrop_ = p;
    eraseNext_ = true;
    if (Widget()) Widget()->update();
}

Ref<fw::Graphics> Canvas::Graphics() {
    face_->Resize(std::max(Width(), 1), std::max(Height(), 1));
    if (!graphics_) graphics_ = New<fw::Graphics>(face_);
    return graphics_;
}

void Canvas::Refresh(bool eraseBackground) {
    if (eraseBackground) eraseNext_ = true;
    RectControl::Refresh(eraseBackground);
}

void Canvas::RequestRepaint() {
    if (Widget()) Widget()->ScheduleFlush();
}

void Canvas::FlushRefresh() {
    ControlWidget* w = Widget();
    if (!w || !w->isVisible()) {
        RefreshDone();
        if (w) w->update();
        return;
    }
    PaintFace();
    // A repaint that would show the same pixels again is skipped: an idle board costs no drawing.
    if (presented_ && presented_->Image() == face_->Image()) return;
    faceFresh_ = true;
    w->repaint();
}

void Canvas::NotePresented() {
    const QImage& shown = face_->Image();
    if (!presented_ || presented_->Width() != shown.width() || presented_->Height() != shown.height())
        presented_ = std::make_shared<Surface>(shown, 32);
    else
        presented_->Replace(shown);
}

void Canvas::PaintFace() {
    RefreshDone();
    face_->Resize(std::max(Width(), 1), std::max(Height(), 1));
    painting_ = true;
    if (eraseNext_) {
        // Erasing shows what lies under the control: nothing of its own, so clear to transparent.
        face_->Painter().setCompositionMode(QPainter::CompositionMode_Source);
        face_->Painter().fillRect(QRect(0, 0, face_->Width(), face_->Height()), Qt::transparent);
        face_->Painter().setCompositionMode(QPainter::CompositionMode_SourceOver);
        eraseNext_ = false;
    }
    Platform::Guard([this] {
        if (backdrop_) Graphics()->DrawPicture(backdrop_, 0, 0);
        fw::Graphics paintContext(face_);
        Event_Paint(paintContext);
    });
    painting_ = false;
}

void Canvas::DeliverMouseDown(int32_t x, int32_t y) {
    // A press or a plain move is over the control even when the toolkit sent no enter (a window that
    // opened under a still mouse), so that the exit that follows is heard.
    DeliverMouseEnter();
    pressCaptured_ = false;
    Platform::Guard([&] { pressCaptured_ = Event_MouseDown(x, y); });
}

void Canvas::DeliverMouseMove(int32_t x, int32_t y, bool buttonDown) {
    if (buttonDown) {
        // The toolkit holds enter and leave back while a button is down; the control still hears them.
        bool inside = 0 <= x && x < Width() && 0 <= y && y < Height();
        if (inside)
            DeliverMouseEnter();
        else
            DeliverMouseExit();
        if (pressCaptured_) Platform::Guard([&] { Event_MouseDrag(x, y); });
    } else {
        DeliverMouseEnter();
        Platform::Guard([&] { Event_MouseMove(x, y); });
    }
}

void Canvas::DeliverMouseUp(int32_t x, int32_t y) {
    if (!pressCaptured_) return;
    pressCaptured_ = false;
    Platform::Guard([&] { Event_MouseUp(x, y); });
}

void Canvas::DeliverMouseEnter() {
    if (mouseInside_) return;
    mouseInside_ = true;
    Platform::Guard([&] { Event_MouseEnter(); });
}

void Canvas::DeliverMouseExit() {
    if (!mouseInside_) return;
    mouseInside_ = false;
    Platform::Guard([&] { Event_MouseExit(); });
}

}  // namespace fw
