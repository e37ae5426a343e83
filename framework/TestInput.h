// Real input for tests: mouse and key events sent through the toolkit's own dispatch, as a user's would be.
#pragma once

#include <cstdint>
#include <string>

namespace fw {

class Window;
class MenuItem;

class TestInput {
public:
    // Points are in the window's content coordinates (below any menu bar).
    static void MousePress(Window& w, int32_t x, int32_t y);
    static void MouseMove(Window& w, int32_t x, int32_t y);
    static void MouseRelease(Window& w, int32_t x, int32_t y);
    static void Click(Window& w, int32_t x, int32_t y);
    // A key with its text ("a", "3"); control adds the menu modifier (Ctrl).
    static void KeyPress(Window& w, const std::string& key, bool control = false);
    // Opens the item's menu (which runs the enabling pass) and clicks the item, as a user would.
    static void ChooseMenuItem(const MenuItem& item);
    // The next pop-up menu that opens gets a click on its enabled item with this text, or is dismissed for ""
    // (or when no enabled item has the text).
    static void ChooseFromNextPopUp(const std::string& text);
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
