// Runs part of a test in a fresh process of the same test program, for checks on what lasts a whole run of a
// process (a picture that is kept once loaded, the one connection to the sound server): the body meets that
// state as a program just started does, whatever tests ran before it in this process. A failure in the body
// fails the test here, with the body's messages.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

// In the fresh process: runs the body and ends with its verdict. A test's own reports are silenced there, so
// the body's failures are caught and written to standard error, which the test shows when it fails.
[[noreturn]] inline void RunBodyAndExit(const std::function<void()>& body) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        body();
    }
    int failures = 0;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& r = results.GetTestPartResult(i);
        if (!r.failed()) continue;
        ++failures;
        std::fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?", r.line_number(),
                     r.message());
    }
    std::fflush(nullptr);
    // Without the process's own clean-up: only the body's verdict counts.
    std::_Exit(failures == 0 ? 0 : 1);
}

inline void InFreshProcess(const std::function<void()>& body) {
    // The fresh process starts the program anew and runs this test up to here; a plain fork would inherit
    // the state the body must not see, and the toolkit's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunBodyAndExit(body), ::testing::ExitedWithCode(0), "")
        << "the part run in a fresh process failed; its messages are above";
}
