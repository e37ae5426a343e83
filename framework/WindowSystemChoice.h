// Which window system the toolkit talks to, decided from the environment before the toolkit starts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fw {

class WindowSystemChoice {
public:
    // Reads one environment variable; nothing when it is not set.
    using Lookup = std::function<std::optional<std::string>(const std::string& name)>;
    using Settings = std::vector<std::pair<std::string, std::string>>;

    // The environment variables to set before the toolkit starts, in order; empty when nothing changes.
    // The toolkit's own Wayland title bar offers maximise on every window, and a fixed-size window that is
    // maximised breaks the protocol and ends the run. So where an X server runs beside a Wayland
    // compositor (XWayland), the X11 plug-in is taken, with Wayland left as the fallback; and wherever the
    // toolkit may end up on Wayland, its own title bar is turned off. A platform, or a title bar, that the
    // user chose stands.
    static Settings Decide(const Lookup& env, bool x11PluginInstalled);

    // Decides for this process and sets the variables.
    static void Apply();
};

}  // namespace fw
