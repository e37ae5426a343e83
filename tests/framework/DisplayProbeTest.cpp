// The displays asked before the toolkit starts are those of the plug-ins it would try, and one that answers is
// enough. The real displays are the end-to-end test's; here each open answers from the case's table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/DisplayProbe.h"

using fw::DisplayProbe;

namespace {

// Each case holds the environment variables, the command-line arguments, the opens that fail and
// why, the opens expected in order, and the expected problem text, which is empty when a display
// answered.
struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    std::map<std::string, std::string> answers;  // "kind name" -> the reason it fails; absent: it answers
    std::vector<std::string> asked;              // the opens expected, in order
    std::string problem;
};

class DisplayProbeTest : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayProbeTest, AsksTheDisplaysOfThePlugInsTried) {
    const Case& c = GetParam();
    // Stands in for the environment: a variable missing from the case's map reads as unset.
    auto lookup = [&](const std::string& name) -> std::optional<std::string> {
        auto it = c.env.find(name);
        if (it == c.env.end()) return std::nullopt;
        return it->second;
    };
    std::vector<std::string> asked;
    // Records every open that is tried. It answers with the case's failure reason, or with an
    // empty string, meaning the display opened.
    auto open = [&](const std::string& kind, const std::string& name) {
        asked.push_back(kind + " " + name);
        auto it = c.answers.find(kind + " " + name);
        return it == c.answers.end() ? std::string() : it->second;
    };
    // Both the returned text and the order of opens are checked. A probe that asks an extra
    // display, or asks them in another order, fails even when its text matches.
    EXPECT_EQ(DisplayProbe::Problem(lookup, c.args, open), c.problem);
    EXPECT_EQ(asked, c.asked);
}

// Every display the cases can name fails with these reasons, so each open that is tried shows up
// in the problem text.
const std::map<std::string, std::string> kNoneAnswers = {{"xcb :5", "no X"}, {"wayland w", "no W"}};

// The cases show these rules. DISPLAY alone tries X11. A Wayland session tries Wayland first, and
// joins both reasons with "nor". A QT_QPA_PLATFORM list stops at the first display that answers. A
// -platform argument wins over the variable, and its text after the colon is dropped; --display
// likewise wins over DISPLAY. Without WAYLAND_DISPLAY the socket wayland-0 is asked.
// WAYLAND_SOCKET and the offscreen plug-in ask nothing.
INSTANTIATE_TEST_SUITE_P(
    Choices, DisplayProbeTest,
    ::testing::Values(
        Case{"X11ByDefault", {{"DISPLAY", ":5"}}, {}, kNoneAnswers, {"xcb :5"},
             "cannot open the X11 display \":5\": no X"},
        Case{"WaylandSessionTriesWaylandThenX11",
             {{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "w"}},
             {},
             kNoneAnswers,
             {"wayland w", "xcb :5"},
             "cannot open the Wayland display \"w\": no W, nor the X11 display \":5\": no X"},
        Case{"OneThatAnswersIsEnough",
             {{"QT_QPA_PLATFORM", "xcb;wayland"}, {"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "w"}},
             {},
             {{"xcb :5", "no X"}},
             {"xcb :5", "wayland w"},
             ""},
        Case{"WaylandDefaultSocketAndNoX11",
             {{"XDG_SESSION_TYPE", "wayland"}},
             {},
             {{"wayland wayland-0", "no W"}},
             {"wayland wayland-0"},
             "cannot open the Wayland display \"wayland-0\": no W, nor an X11 display (DISPLAY is not set)"},
        Case{"PlatformArgumentOverRidesTheVariable",
             {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "w"}},
             {"-platform", "wayland-egl:some=option"},
             kNoneAnswers,
             {"wayland w"},
             "cannot open the Wayland display \"w\": no W"},
        Case{"DisplayArgumentOverRidesTheVariable",
             {{"DISPLAY", ":7"}},
             {"--display", ":5"},
             kNoneAnswers,
             {"xcb :5"},
             "cannot open the X11 display \":5\": no X"},
        Case{"AHandedSocketIsNotAsked",
             {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_SOCKET", "3"}},
             {},
             kNoneAnswers,
             {},
             ""},
        Case{"APlugInWithoutADisplayIsNotAsked",
             {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":5"}},
             {},
             kNoneAnswers,
             {},
             ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
