// Test entry point: the real platform layer on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/Platform.h"
#include "framework/Sound.h"
#include "framework/testsupport/TestInput.h"

namespace {

// Every test leaves the toolkit as it found it, so the tests of a program pass in any order in one process.
class ToolkitReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        fw::TestInput::Reset();
        // A quit that no running loop took (a test that quits outside Run) would end every later loop at
        // once, a menu's or a modal window's too; one turn of the main loop clears it.
        fw::Platform::Later(0, [] { fw::Platform::Quit(0); });
        fw::Platform::RunEventLoop();
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    fw::Platform::Init(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ToolkitReset);
    // The tests read what played; the game itself keeps no such record.
    fw::Sound::KeepPlayLog(true);
    int status = RUN_ALL_TESTS();
    fw::Platform::Shutdown();
    return status;
}
