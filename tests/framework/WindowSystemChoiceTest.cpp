// The window system is chosen from the environment: X11 through XWayland beside a Wayland compositor,
// Wayland without the toolkit's title bar, and whatever the user chose stands.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/WindowSystemChoice.h"

using fw::WindowSystemChoice;

namespace {

// The environment a case presents, whether the X11 plugin is there, and the settings Decide should
// return.
struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    bool x11Plugin;
    WindowSystemChoice::Settings expected;
};

// The settings both put xcb before wayland and turn off the toolkit's Wayland title bar.
const WindowSystemChoice::Settings kX11First = {{"QT_QPA_PLATFORM", "xcb;wayland"},
                                                {"QT_WAYLAND_DISABLE_WINDOWDECORATION", "1"}};
const WindowSystemChoice::Settings kNoTitleBar = {{"QT_WAYLAND_DISABLE_WINDOWDECORATION", "1"}};
const WindowSystemChoice::Settings kNothing = {};

class WindowSystemChoiceTest : public ::testing::TestWithParam<Case> {};

TEST_P(WindowSystemChoiceTest, Decides) {
    const Case& c = GetParam();
    // A missing variable comes back as nullopt. An empty one comes back as "", and the empty-value
    // cases expect Decide to treat that as unset.
    auto lookup = [&](const std::string& name) -> std::optional<std::string> {
        auto it = c.env.find(name);
        if (it == c.env.end()) return std::nullopt;
        return it->second;
    };
    // Decide reads the environment only through the lookup, so each case supplies its own without
    // touching the process's.
    EXPECT_EQ(WindowSystemChoice::Decide(lookup, c.x11Plugin), c.expected);
}

// In the table, xcb is put first only when DISPLAY is non-empty, there is a sign of Wayland
// (WAYLAND_DISPLAY or a wayland session type), the plugin is present and QT_QPA_PLATFORM is unset
// or empty. A user's QT_QPA_PLATFORM of wayland or "wayland;xcb" still gets the title bar turned
// off, other choices get nothing, and a set QT_WAYLAND_DECORATION or
// QT_WAYLAND_DISABLE_WINDOWDECORATION is left alone.
INSTANTIATE_TEST_SUITE_P(
    Environments, WindowSystemChoiceTest,
    ::testing::Values(
        Case{"XWaylandBesideWayland", {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-0"}}, true, kX11First},
        Case{"WaylandSessionWithDefaultSocket",
             {{"DISPLAY", ":1"}, {"XDG_SESSION_TYPE", "wayland"}},
             true,
             kX11First},
        Case{"EmptyPlatformCountsAsUnset",
             {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-0"}},
             true,
             kX11First},
        Case{"NoX11PluginStaysOnWayland",
             {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-0"}},
             false,
             kNoTitleBar},
        Case{"WaylandOnly", {{"WAYLAND_DISPLAY", "wayland-0"}}, true, kNoTitleBar},
        Case{"EmptyDisplayIsNoXServer",
             {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-0"}},
             true,
             kNoTitleBar},
        Case{"UserChoseWayland",
             {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-0"}},
             true,
             kNoTitleBar},
        Case{"UserChoseWaylandFirst",
             {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":1"}},
             true,
             kNoTitleBar},
        Case{"UserChoseX11",
             {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-0"}},
             true,
             kNothing},
        Case{"UserChoseOffscreen",
             {{"QT_QPA_PLATFORM", "offscreen"}, {"WAYLAND_DISPLAY", "wayland-0"}},
             true,
             kNothing},
        Case{"UserChoseATitleBar",
             {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_WAYLAND_DECORATION", "bradient"}},
             true,
             kNothing},
        Case{"UserKeptTheTitleBar",
             {{"DISPLAY", ":1"},
              {"WAYLAND_DISPLAY", "wayland-0"},
              {"QT_WAYLAND_DISABLE_WINDOWDECORATION", "0"}},
             true,
             {{"QT_QPA_PLATFORM", "xcb;wayland"}}},
        Case{"X11Session", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, true, kNothing},
        Case{"NoDisplayAtAll", {}, true, kNothing}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
