// Real input for tests: mouse and key events sent through the toolkit's own dispatch, as a user's would be.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace fw {

class Window;
class MenuItem;

class TestInput {
public:
    enum class Button { Left, Right, Middle };
    struct Modifiers {
        bool control = false, shift = false, alt = false, meta = false;
    };

    // Points are in the window's content coordinates (below any menu bar); a fraction lands inside a pixel,
    // as a pointer on a screen with more device pixels than logical ones does.
    static void MousePress(Window& w, double x, double y, Button button = Button::Left);
    static void MouseMove(Window& w, double x, double y);
    static void MouseRelease(Window& w, double x, double y, Button button = Button::Left);
    static void Click(Window& w, double x, double y, Button button = Button::Left);
    // A key with its text ("a", "3"); control adds the menu modifier (Ctrl).
    static void KeyPress(Window& w, const std::string& key, bool control = false);
    static void KeyPress(Window& w, const std::string& key, Modifiers modifiers);
    // Clicks the item's menu open in the window's menu bar (which runs the enabling pass) and then the item,
    // as a user would; a disabled item gets its click and the menus are then closed. Nothing happens where
    // the window shows no bar that holds the item.
    static void ChooseMenuItem(Window& w, const MenuItem& item);
    // The same in the front window's bar.
    static void ChooseMenuItem(const MenuItem& item);
    // The next pop-up menu that opens gets a click on its enabled item with this text, or is dismissed for ""
    // (or when no enabled item has the text).
    static void ChooseFromNextPopUp(const std::string& text);
    // Runs the action on the next window that shows modally, from inside its modal run once that has begun:
    // what the action does then (a quit, a key) meets the run, never a window that is not there yet. A new
    // wish replaces one that no window has met yet.
    static void WhenNextModalRuns(std::function<void(Window&)> action);
    // Leaves the input as a new test expects it: drops the wishes above that nothing met, lets go of any
    // button still held and takes the pointer off every window.
    static void Reset();
    // The toolkit's own request to quit, the one it makes at the end of the desktop session.
    static void ToolkitQuit();
    // Device pixels per logical pixel of the window's screen.
    static double DevicePixelRatio(Window& w);
    // What a window manager does from a title bar, whatever buttons the window asked for.
    static void WindowManagerClose(Window& w);
    static void WindowManagerMaximize(Window& w);
    static void WindowManagerMinimize(Window& w);
    // The window as the window system holds it: its state and its size (frame excluded).
    static bool IsMaximized(Window& w);
    static bool IsMinimized(Window& w);
    static int32_t ToolkitWidth(Window& w);
    static int32_t ToolkitHeight(Window& w);
};

}  // namespace fw
