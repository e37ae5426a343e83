// A control held by a window under its name: the base of visible controls and of timers.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "framework/Event.h"
#include "framework/Ref.h"

namespace fw {

class Window;

class Control : public std::enable_shared_from_this<Control> {
public:
    Control() = default;
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    void Name(const std::string& n) { name_ = n; }
    int32_t Index() const { return index_; }
    void Index(int32_t i) { index_ = i; }

    // The window that holds the control; nil before it is added to one or after that window is gone.
    Ref<fw::Window> Window() const;
    // The mouse position in the coordinates of the holder window's content.
    int32_t MouseX() const;
    int32_t MouseY() const;

    // The window delivers Open once, in creation order, after the window is built.
    virtual void Event_Open() { Open.Raise(*this); }
    Event<void(Control&)> Open;

    // Called by the window when the control is added to it (the window keeps the owning reference).
    virtual void AttachToWindow(fw::Window* window);
    fw::Window* WindowPointer() const { return window_; }

private:
    std::string name_;
    int32_t index_ = std::numeric_limits<int32_t>::min();
    fw::Window* window_ = nullptr;
};

}  // namespace fw
