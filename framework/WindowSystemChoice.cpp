// The choice of window system: X11 through XWayland where it runs, Wayland without the toolkit's title bar.
#include "framework/WindowSystemChoice.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <cstdlib>

namespace fw {
namespace {

constexpr const char* kPlatform = "QT_QPA_PLATFORM";
constexpr const char* kNoDecoration = "QT_WAYLAND_DISABLE_WINDOWDECORATION";
constexpr const char* kDecoration = "QT_WAYLAND_DECORATION";

// An unset variable and one set to an empty value both count as not set.
bool IsSet(const WindowSystemChoice::Lookup& env, const char* name) {
    auto value = env(name);
    return value && !value->empty();
}

// The toolkit's built-in plug-in folder is searched first, then each folder in QT_PLUGIN_PATH, for
// platforms/libqxcb.so.
bool X11PluginInstalled() {
    QStringList folders = {QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    const QString extra = qEnvironmentVariable("QT_PLUGIN_PATH");
    if (!extra.isEmpty()) folders += extra.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& folder : folders)
        if (QFileInfo(folder + "/platforms/libqxcb.so").isFile()) return true;
    return false;
}

}  // namespace

WindowSystemChoice::Settings WindowSystemChoice::Decide(const Lookup& env, bool x11PluginInstalled) {
    Settings settings;
    // XDG_SESSION_TYPE must equal "wayland" exactly.
    const bool waylandSession = IsSet(env, "WAYLAND_DISPLAY") || env("XDG_SESSION_TYPE") == "wayland";
    std::string platform = env(kPlatform).value_or("");
    // A platform the user set is kept as it is and never written back; only an unset one is
    // decided here.
    if (platform.empty() && waylandSession) {
        if (IsSet(env, "DISPLAY") && x11PluginInstalled) {
            // X11 is tried first, with Wayland as the fallback. Example: with WAYLAND_DISPLAY and
            // DISPLAY both set, the plug-in present and no platform given, the result is this
            // value and then the title-bar setting below.
            platform = "xcb;wayland";
            settings.emplace_back(kPlatform, platform);
        } else {
            // The plain Wayland choice is not written out; it only feeds the title-bar check
            // below.
            platform = "wayland";
        }
    }
    // This is a substring match, so "xcb;wayland" and any user value naming wayland both count.
    const bool mayUseWayland = platform.find("wayland") != std::string::npos;
    // If the user set either title-bar variable, that choice stands and nothing is added.
    if (mayUseWayland && !IsSet(env, kNoDecoration) && !IsSet(env, kDecoration))
        settings.emplace_back(kNoDecoration, "1");
    return settings;
}

void WindowSystemChoice::Apply() {
    Lookup env = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
    // The settings are applied in the order Decide returns them, so the platform comes before the
    // title-bar setting.
    for (const auto& [name, value] : Decide(env, X11PluginInstalled()))
        qputenv(name.c_str(), QByteArray::fromStdString(value));
}

}  // namespace fw
