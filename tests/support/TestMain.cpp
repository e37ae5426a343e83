// Test entry point: the real platform layer on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/Platform.h"
#include "framework/Sound.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    fw::Platform::Init(argc, argv);
    // The tests read what played; the game itself keeps no such record.
    fw::Sound::KeepPlayLog(true);
    int status = RUN_ALL_TESTS();
    fw::Platform::Shutdown();
    return status;
}
