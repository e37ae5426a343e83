// What a one-process test run prints when it fails (tests/support/TestMain.cpp, shared by every test
// program): its output holds only failures, so the seed and the name of a test that crashed are all that a
// failed run leaves to go on.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct SelfRun {
    std::string output;  // standard output and error together
    int status = 0;
    bool ended = false;
};

// This program once more, with the arguments, HISOMORI_CRASH_NOW set, and no core file; within 30 s.
SelfRun RunSelf(std::initializer_list<const char*> args) {
    SelfRun run;
    int out[2];
    if (::pipe(out) != 0) return run;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setenv("HISOMORI_CRASH_NOW", "1", 1);
        std::vector<char*> argv{const_cast<char*>("/proc/self/exe")};
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return run;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd p{out[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    // Its output ends a moment before the program does.
    while (!(run.ended = ::waitpid(pid, &run.status, WNOHANG) == pid) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!run.ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return run;
}

}  // namespace

TEST(OneProcessRun, PrintsItsSeedFirstAndNamesATestThatCrashed) {
    if (std::getenv("HISOMORI_CRASH_NOW")) {
        std::raise(SIGSEGV);
        return;
    }
    const std::string self = "OneProcessRun.PrintsItsSeedFirstAndNamesATestThatCrashed";
    const std::string filter = "--gtest_filter=" + self;
    SelfRun run = RunSelf({"--gtest_shuffle", "--gtest_brief=1", "--gtest_random_seed=4321", filter.c_str()});
    ASSERT_TRUE(run.ended) << "the run did not end within 30 s:\n" << run.output;
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGSEGV)
        << "status " << run.status << ", expected the crash itself:\n"
        << run.output;
    // Before the tests' own output (the toolkit may say something about its setup before either).
    auto seed = ("\n" + run.output).find("\nShuffled with --gtest_random_seed=4321\n");
    auto crash = run.output.find("signal 11 in " + self + "\n");
    EXPECT_NE(seed, std::string::npos) << run.output;
    EXPECT_NE(crash, std::string::npos) << run.output;
    EXPECT_LT(seed, crash) << run.output;
}
