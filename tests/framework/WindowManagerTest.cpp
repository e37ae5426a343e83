// A window manager's title-bar actions: a window keeps to the buttons and the size limits it asked for.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "framework/Platform.h"
#include "framework/Window.h"
#include "framework/WindowList.h"
#include "framework/testsupport/TestInput.h"

using namespace fw;

namespace {

struct Kind {
    const char* name;
    bool resizeable, closeButton, minimizeButton, maximizeButton;
    bool staysMaximized, staysMinimized, closes;
};

void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.name;
}

class TitledWindow : public Window {
public:
    explicit TitledWindow(const Kind& k) : kind_(k) {}
    void Layout() override {
        Title("titled");
        Width(200);
        Height(80);
        if (!kind_.resizeable) {
            MinWidth(200);
            MinHeight(80);
            MaxWidth(200);
            MaxHeight(80);
        }
        Resizeable(kind_.resizeable);
        CloseButton(kind_.closeButton);
        MinimizeButton(kind_.minimizeButton);
        MaximizeButton(kind_.maximizeButton);
    }

private:
    Kind kind_;
};

class WindowManagerTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override { Window::HoldOpens(false); }
    void TearDown() override {
        while (WindowList::Count() > 0) WindowList::At(0)->CloseNow(true);
        Platform::ProcessEvents(10);
    }
    Ref<Window> Open() {
        auto w = New<TitledWindow>(GetParam());
        w->Construct();
        Platform::ProcessEvents(20);
        return w;
    }
};

TEST_P(WindowManagerTest, MaximiseIsUndoneUnlessOffered) {
    auto w = Open();
    int32_t width = TestInput::ToolkitWidth(*w), height = TestInput::ToolkitHeight(*w);
    TestInput::WindowManagerMaximize(*w);
    Platform::ProcessEvents(50);
    EXPECT_EQ(TestInput::IsMaximized(*w), GetParam().staysMaximized);
    if (!GetParam().staysMaximized) {
        EXPECT_EQ(TestInput::ToolkitWidth(*w), width);
        EXPECT_EQ(TestInput::ToolkitHeight(*w), height);
    }
    EXPECT_TRUE(w->IsOpen());
}

TEST_P(WindowManagerTest, MinimiseIsUndoneUnlessOffered) {
    auto w = Open();
    TestInput::WindowManagerMinimize(*w);
    Platform::ProcessEvents(50);
    EXPECT_EQ(TestInput::IsMinimized(*w), GetParam().staysMinimized);
    EXPECT_TRUE(w->IsOpen());
}

TEST_P(WindowManagerTest, CloseIsRefusedWithoutACloseButton) {
    auto w = Open();
    TestInput::WindowManagerClose(*w);
    Platform::ProcessEvents(20);
    EXPECT_EQ(w->IsClosed(), GetParam().closes);
    EXPECT_EQ(WindowList::Count(), GetParam().closes ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WindowManagerTest,
    ::testing::Values(
        // name, resizeable, close, minimise, maximise buttons; stays maximised, stays minimised, closes
        Kind{"FixedWithCloseAndMinimise", false, true, true, false, false, true, true},
        Kind{"FixedWithoutButtons", false, false, false, false, false, false, false},
        Kind{"FixedAskingForMaximise", false, true, true, true, false, true, true},
        Kind{"ResizeableWithMaximise", true, true, true, true, true, true, true}),
    [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

}  // namespace
