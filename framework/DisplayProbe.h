// Whether the display that the toolkit will take answers, asked before the toolkit starts: the toolkit itself
// aborts the process when it cannot open one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fw {

class DisplayProbe {
public:
    // Reads one environment variable; nothing when it is not set.
    using Lookup = std::function<std::optional<std::string>(const std::string& name)>;
    // Opens the display of a kind ("xcb" or "wayland") by its name; "" when it answers, else the reason.
    using Opener = std::function<std::string(const std::string& kind, const std::string& name)>;

    // The window-system plug-ins that the toolkit tries in turn, as it chooses them: its -platform argument,
    // else QT_QPA_PLATFORM, else Wayland where a Wayland session is announced, then X11.
    static std::vector<std::string> Platforms(const Lookup& env, const std::vector<std::string>& args);

    // "" when one of those plug-ins can open its display, or one of them needs none that can be asked
    // (offscreen); else what could not be opened and why, in one line.
    static std::string Problem(const Lookup& env, const std::vector<std::string>& args, const Opener& open);

    // Problem for this process, asking the real displays. An X11 connection that answers is kept until
    // Release: an X server resets when its last client leaves, and a connection made while it resets fails.
    static std::string Check(int argc, char** argv);
    static void Release();
};

}  // namespace fw
