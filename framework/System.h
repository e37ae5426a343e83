// The system object: questions about the machine's input devices right now.
#pragma once

namespace fw {

class System {
public:
    // Whether a mouse button is down at this moment.
    static bool MouseDown();
};

}  // namespace fw
