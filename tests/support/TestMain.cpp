// Test entry point: the real platform layer on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The brief printer leaves out the seed of a shuffled run, which is what it takes to run that order again.
class SeedOfABriefShuffle : public ::testing::EmptyTestEventListener {
    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override {
        if (GTEST_FLAG_GET(shuffle) && GTEST_FLAG_GET(brief)) {
            std::printf("Shuffled with --gtest_random_seed=%d\n", unit.random_seed());
            std::fflush(stdout);
        }
    }
};

// The brief printer names no test before it ends, so a test that crashes the program would leave only the
// seed behind: the running test's name is kept where a signal handler may write it.
char runningTest[512] = "(before the first test)";

void SayWhichTestCrashed(int signal) {
    char number[] = {static_cast<char>('0' + signal / 10 % 10), static_cast<char>('0' + signal % 10), 0};
    const char* parts[] = {"signal ", number, " in ", runningTest, "\n"};
    for (const char* part : parts) (void)!::write(STDERR_FILENO, part, std::strlen(part));
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class CrashNamesTheTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        std::snprintf(runningTest, sizeof runningTest, "%s.%s", test.test_suite_name(), test.name());
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    fw::Platform::Init(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ToolkitReset);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SeedOfABriefShuffle);
    if (GTEST_FLAG_GET(brief)) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new CrashNamesTheTest);
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            std::signal(signal, SayWhichTestCrashed);
    }
    // The tests read what played; the game itself keeps no such record.
    fw::Sound::KeepPlayLog(true);
    int status = RUN_ALL_TESTS();
    fw::Platform::Shutdown();
    return status;
}
