// Controls held by windows.
#include "framework/Control.h"

#include <QGuiApplication>

#include "framework/ToolkitWidgets.h"
#include "framework/Window.h"

namespace fw {

Ref<fw::Window> Control::Window() const {
    if (!window_) return nullptr;
    auto weak = window_->weak_from_this();
    return Ref<fw::Window>(weak.lock());
}

void Control::AttachToWindow(fw::Window* window) {
    window_ = window;
}

int32_t Control::MouseX() const {
    QPoint g = GlobalMousePosition();
    if (window_ && window_->Widget()) return window_->Widget()->Content()->mapFromGlobal(g).x();
    return g.x();
}

int32_t Control::MouseY() const {
    QPoint g = GlobalMousePosition();
    if (window_ && window_->Widget()) return window_->Widget()->Content()->mapFromGlobal(g).y();
    return g.y();
}

}  // namespace fw
