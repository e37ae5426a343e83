// Controls held by windows.
#include "framework/Control.h"

#include <QGuiApplication>

#include "framework/ToolkitWidgets.h"
#include "framework/Window.h"

namespace fw {

// Returns a shared reference made by locking the window's own weak reference, rather than putting
// a second owner on the raw pointer it holds.
Ref<fw::Window> Control::Window() const {
    if (!window_) return nullptr;
    auto weak = window_->weak_from_this();
    return Ref<fw::Window>(weak.lock());
}

void Control::AttachToWindow(fw::Window* window) {
    window_ = window;
}

// Measured against the holder's content widget while the window has one; with no window or no
// widget yet, the global mouse position is given.
int32_t Control::MouseX() const {
    if (window_ && window_->Widget()) return MousePositionIn(window_->Widget()->Content()).x();
    return GlobalMousePosition().x();
}

int32_t Control::MouseY() const {
    if (window_ && window_->Widget()) return MousePositionIn(window_->Widget()->Content()).y();
    return GlobalMousePosition().y();
}

}  // namespace fw
