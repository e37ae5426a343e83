// The toolkit's choice of display, and a connection to each display it would try.
#include "framework/DisplayProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fw {
namespace {

// The X11 connection that last answered; a later success disconnects the one before it, and
// Release ends it.
xcb_connection_t* g_kept = nullptr;

// An unset variable and an empty one both give "", so callers treat them alike.
std::string Value(const DisplayProbe::Lookup& env, const char* name) {
    return env(name).value_or("");
}

// The value after an option of the toolkit's own (-name or --name), "" when it is not given.
std::string Argument(const std::vector<std::string>& args, const std::string& name) {
    // The last occurrence wins, and an option in final place with no value after it is ignored:
    // {"-platform", "xcb", "--platform", "wayland"} gives "wayland".
    std::string value;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "-" + name || args[i] == "--" + name) value = args[i + 1];
    return value;
}

std::string OpenX11(const std::string& name) {
    // Cleared so that the errno read below comes from this connect and not from an earlier call.
    errno = 0;
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(name.c_str(), &screen);
    const int error = xcb_connection_has_error(connection);
    // Saved at once, before xcb_disconnect can change errno.
    const int cause = errno;
    if (error == 0) {
        if (g_kept) xcb_disconnect(g_kept);
        g_kept = connection;
        return "";
    }
    // A failed connect still returns a connection object, which must be freed.
    xcb_disconnect(connection);
    switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "that is not a display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "the X server has no such screen";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return "out of memory";
    default:
        // ENOENT means the socket file is missing and ECONNREFUSED means nobody listens on it;
        // other errors are put down to the server.
        if (cause == ENOENT || cause == ECONNREFUSED)
            return std::string("no X server answers there (") + std::strerror(cause) + ")";
        return "the X server refused the connection";
    }
}

std::string OpenWayland(const std::string& name) {
    std::string path = name;
    // A bare name is a socket under XDG_RUNTIME_DIR: "wayland-1" with that set to "/tmp/r" gives
    // "/tmp/r/wayland-1". Problem never passes an empty name, since it falls back to "wayland-0".
    if (name.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return "XDG_RUNTIME_DIR is not set, so its socket cannot be found";
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so the path must be strictly shorter than it.
    if (path.size() >= sizeof address.sun_path) return "the path of its socket, " + path + ", is too long";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string("no socket could be made (") + std::strerror(errno) + ")";
    const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Saved before close, which may change errno.
    const int cause = errno;
    ::close(fd);
    // Only whether the compositor answers is tested; unlike X11, no Wayland connection is kept.
    if (connected == 0) return "";
    return "no compositor answers at " + path + " (" + std::strerror(cause) + ")";
}

}  // namespace

std::vector<std::string> DisplayProbe::Platforms(const Lookup& env, const std::vector<std::string>& args) {
    std::string chosen = Argument(args, "platform");
    // The command-line option takes precedence over the variable.
    if (chosen.empty()) chosen = Value(env, "QT_QPA_PLATFORM");
    if (chosen.empty()) {
        // WAYLAND_DISPLAY counts when it is set at all, even to "".
        const bool wayland = env("WAYLAND_DISPLAY").has_value() || Value(env, "XDG_SESSION_TYPE") == "wayland";
        return wayland ? std::vector<std::string>{"wayland", "xcb"} : std::vector<std::string>{"xcb"};
    }
    std::vector<std::string> platforms;
    size_t start = 0;
    // The <= also visits the empty segment after a trailing ';', which is then dropped:
    // "wayland:x;xcb" gives {"wayland", "xcb"}, and ";;" gives an empty list, for which Problem
    // reports nothing.
    while (start <= chosen.size()) {
        size_t end = chosen.find(';', start);
        if (end == std::string::npos) end = chosen.size();
        // A plug-in's own arguments follow its name after a colon.
        std::string entry = chosen.substr(start, end - start);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty()) platforms.push_back(entry);
        start = end + 1;
    }
    return platforms;
}

std::string DisplayProbe::Problem(const Lookup& env, const std::vector<std::string>& args, const Opener& open) {
    std::vector<std::string> failures;
    // The first platform whose display opens ends the search with "".
    for (const std::string& platform : Platforms(env, args)) {
        std::string failure;
        if (platform == "xcb") {
            std::string name = Argument(args, "display");
            if (name.empty()) name = Value(env, "DISPLAY");
            if (name.empty()) {
                failure = "an X11 display (DISPLAY is not set)";
            } else {
                const std::string why = open("xcb", name);
                if (why.empty()) return "";
                failure = "the X11 display \"" + name + "\": " + why;
            }
        } else if (platform.rfind("wayland", 0) == 0) {
            // A compositor that started the game hands it a connected socket.
            if (!Value(env, "WAYLAND_SOCKET").empty()) return "";
            std::string name = Value(env, "WAYLAND_DISPLAY");
            if (name.empty()) name = "wayland-0";
            const std::string why = open("wayland", name);
            if (why.empty()) return "";
            failure = "the Wayland display \"" + name + "\": " + why;
        } else {
            // Any other plug-in, such as offscreen, has no display here to ask, so nothing is
            // reported.
            return "";
        }
        // A repeated failure is kept once, as when "xcb;xcb" tries the same display twice.
        bool known = false;
        for (const std::string& f : failures) known = known || f == failure;
        if (!known) failures.push_back(failure);
    }
    if (failures.empty()) return "";
    // Two failures A and B give "cannot open A, nor B".
    std::string line = "cannot open " + failures.front();
    for (size_t i = 1; i < failures.size(); ++i) line += ", nor " + failures[i];
    return line;
}

std::string DisplayProbe::Check(int argc, char** argv) {
    std::vector<std::string> args;
    // argv[0] is skipped, and the copy stops at the first null entry.
    for (int i = 1; i < argc && argv && argv[i]; ++i) args.emplace_back(argv[i]);
    Lookup env = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
    // Each kind other than "xcb" goes to the Wayland opener.
    return Problem(env, args, [](const std::string& kind, const std::string& name) {
        return kind == "xcb" ? OpenX11(name) : OpenWayland(name);
    });
}

// The pointer is cleared, so a second call does nothing.
void DisplayProbe::Release() {
    if (g_kept) xcb_disconnect(g_kept);
    g_kept = nullptr;
}

}  // namespace fw
