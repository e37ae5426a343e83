// Runs part of a test in a fresh process of the same test program, for checks on what lasts a whole run of a
// process (a picture that is never released, the one connection to the sound server): the body meets that
// state as a program just started does, whatever tests ran before it in this process. A failure in the body
// fails the test here; the body's messages are printed by the fresh process.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

inline void InFreshProcess(const std::function<void()>& body) {
    // The fresh process starts the program anew and runs this test up to here; a plain fork would inherit
    // the state the body must not see, and the toolkit's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::fflush(nullptr);
            // Without the process's own clean-up: only the body's verdict counts.
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << "the part run in a fresh process failed; its messages are above";
}
