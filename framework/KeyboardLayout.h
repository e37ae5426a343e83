// Internal: what the keyboard layout types on a key, for the menu shortcuts.
#pragma once

#include <QKeyEvent>

namespace fw {

class KeyboardLayout {
public:
    // Whether the key of this event, which came with Shift and reports the letter or digit c ('A' to 'Z',
    // '0' to '9'), needs Shift to type c: without Shift it types another character (the digits of French
    // AZERTY). The layout is asked under X11, in the layout group that the event came in; where it cannot be
    // asked (Wayland, an event made up without a key code), a digit that came with Shift needs it, as a key
    // that types a digit without Shift types something else with it, and a letter never does.
    static bool NeedsShift(const QKeyEvent& e, char c);
};

}  // namespace fw
