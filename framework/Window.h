// A top-level window: built by Layout and CreateControls, opened once, holding its controls by name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Color.h"
#include "framework/Control.h"
#include "framework/Event.h"
#include "framework/MenuBar.h"
#include "framework/MenuHandlers.h"
#include "framework/Ref.h"

namespace fw {

class WindowWidget;

class Window : public std::enable_shared_from_this<Window> {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window constructor's protocol: Layout, CreateControls and AddMenuHandlers now; then, once the
    // application has opened, the controls' Open events in creation order, the window's Open, and Show.
    void Construct();
    virtual void Layout() {}
    virtual void CreateControls() {}
    virtual void AddMenuHandlers() {}

    // The window's own menu bar; nil shows the application's (unless the window is modal).
    Ref<fw::MenuBar> MenuBar() const { return menuBar_; }
    void MenuBar(const Ref<fw::MenuBar>& bar);
    void AddMenuHandler(const std::string& name, std::function<bool()> handler);
    void AddMenuHandler(const std::string& name, std::function<bool(int32_t)> handler);
    const MenuHandlers& Handlers() const { return handlers_; }
    bool IsModal() const { return modal_; }

    void AddControl(const std::string& name, const Ref<Control>& control);
    // The control of that name; nil when there is none.
    Ref<Control> FindControl(const std::string& name) const;
    const std::vector<Ref<Control>>& Controls() const { return controls_; }

    const std::string& Title() const { return title_; }
    void Title(const std::string& t);
    // The size of the content area, below any menu bar.
    int32_t Width() const { return width_; }
    void Width(int32_t w);
    int32_t Height() const { return height_; }
    void Height(int32_t h);
    void MinWidth(int32_t w) {
        minWidth_ = w;
        ApplyGeometry();
    }
    void MinHeight(int32_t h) {
        minHeight_ = h;
        ApplyGeometry();
    }
    void MaxWidth(int32_t w) {
        maxWidth_ = w;
        ApplyGeometry();
    }
    void MaxHeight(int32_t h) {
        maxHeight_ = h;
        ApplyGeometry();
    }
    int32_t MinWidth() const { return minWidth_; }
    int32_t MinHeight() const { return minHeight_; }
    int32_t MaxWidth() const { return maxWidth_; }
    int32_t MaxHeight() const { return maxHeight_; }
    bool Resizeable() const { return resizeable_; }
    void Resizeable(bool r) {
        resizeable_ = r;
        ApplyGeometry();
    }
    bool HasBackColor() const { return hasBackColor_; }
    void HasBackColor(bool b);
    Color BackColor() const { return backColor_; }
    void BackColor(Color c);
    bool CloseButton() const { return closeButton_; }
    void CloseButton(bool b) {
        closeButton_ = b;
        ApplyFlags();
    }
    bool MinimizeButton() const { return minimizeButton_; }
    void MinimizeButton(bool b) {
        minimizeButton_ = b;
        ApplyFlags();
    }
    bool MaximizeButton() const { return maximizeButton_; }
    void MaximizeButton(bool b) {
        maximizeButton_ = b;
        ApplyFlags();
    }
    bool Visible() const { return visible_; }
    void Visible(bool v) { visible_ = v; }

    void Show();
    // Shows the window modally and returns only once it has closed.
    void ShowModal();
    // Asks the window to close: CancelClose may keep it open.
    void Close();
    // Repaints every control that asked for a repaint, at once.
    void UpdateNow();
    // Writes what the window shows (its menu bar included) as a PNG file. Returns false on failure.
    bool SaveScreenshot(const std::string& path) const;
    bool IsOpen() const { return opened_ && !closed_; }
    bool IsClosed() const { return closed_; }

    virtual void Event_Open() { Open.Raise(*this); }
    virtual void Event_Close() { CloseEvent.Raise(*this); }
    virtual void Event_EnableMenuItems() {}
    virtual bool Event_CancelClose(bool appQuitting) { return CancelClose.Raise(*this, appQuitting); }
    virtual bool Event_KeyDown(const std::string& key) { return KeyDown.Raise(*this, key); }
    virtual bool Event_MouseDown(int32_t x, int32_t y) { return MouseDown.Raise(*this, x, y); }

    Event<void(Window&)> Open;
    Event<void(Window&)> CloseEvent;
    Event<bool(Window&, bool)> CancelClose;
    Event<bool(Window&, const std::string&)> KeyDown;
    Event<bool(Window&, int32_t, int32_t)> MouseDown;

    // Toolkit layer.
    WindowWidget* Widget() const { return widget_.get(); }
    void OpenNow();
    // Closes without asking CancelClose, as the application does when it quits.
    void CloseNow(bool appQuitting);
    // The window system's close box: refused by a window that has none (some window managers draw one
    // anyway).
    bool RequestCloseFromToolkit();
    void MoveToFront();

    // While held, constructed windows wait for their open events (until the application has opened).
    static void HoldOpens(bool hold);

private:
    // Equal limits or not resizeable: the content keeps its Width and Height.
    bool FixedSize() const;
    void ApplyGeometry();
    void ApplyFlags();

    void PresentMenuBar(const Ref<fw::MenuBar>& bar);

    std::unique_ptr<WindowWidget> widget_;
    std::vector<Ref<Control>> controls_;
    Ref<fw::MenuBar> menuBar_;
    Ref<fw::MenuBar> presentedBar_;
    MenuHandlers handlers_;
    std::string title_;
    int32_t width_ = 300, height_ = 300;
    int32_t minWidth_ = 0, minHeight_ = 0, maxWidth_ = 32000, maxHeight_ = 32000;
    bool resizeable_ = true, hasBackColor_ = false, closeButton_ = true, minimizeButton_ = true,
         maximizeButton_ = true, visible_ = true;
    Color backColor_{255, 255, 255};
    bool constructed_ = false, opened_ = false, closed_ = false, modal_ = false;
};

// The open windows, front to back.
int32_t WindowCount();
Ref<Window> WindowAt(int32_t index);

}  // namespace fw
