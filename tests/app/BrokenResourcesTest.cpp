// The game with pictures that cannot be loaded: it starts, plays and quits, and says once what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "framework/testsupport/TestInput.h"
#include "support/InFreshProcess.h"
#include "support/StderrCapture.h"
#include "support/WatchedFifo.h"

using shell::ShellTest;

namespace fs = std::filesystem;

// Pictures once loaded are kept for the run, so the game meets the broken ones in a fresh process.
TEST_F(ShellTest, PicturesThatCannotBeLoadedAreReportedOnceAndTheGameStillRuns) {
    InFreshProcess([&] {
        // A copy of the shipped resources with a FIFO, a missing file, a truncated and a damaged picture, and
        // no cursor.
        std::string folder = home.Root() + "/resources";
        fs::copy(fw::Platform::ResourcesPath(), folder, fs::copy_options::recursive);
        fs::remove(folder + "/PanelPict.png");
        WatchedFifo fifo(folder + "/PanelPict.png");
        ASSERT_TRUE(fifo.Made());
        fs::remove(folder + "/RemainPict.png");
        std::string level = *ScratchHome::Read(folder + "/LevelPict.png");
        ScratchHome::Write(folder + "/LevelPict.png", level.substr(0, level.size() / 2));
        std::string disabled = *ScratchHome::Read(folder + "/StartButtonPictD.png");
        disabled[disabled.size() / 2] = static_cast<char>(disabled[disabled.size() / 2] ^ 0x55);
        ScratchHome::Write(folder + "/StartButtonPictD.png", disabled);
        fs::remove(folder + "/cursors/168.png");
        fw::Platform::SetResourcesPath(folder);

        StderrCapture err;
        rndFallback = 0.0;
        StartUp();
        int status = Run([&] {
            auto w = Main();
            auto field = w->TheGameField();
            auto ticks = [&](int n) {
                for (int i = 0; i < n && !HasFatalFailure(); ++i) {
                    fifo.Beat();
                    Tick();
                }
            };
            // Two games: each start of play tries the cursor again.
            for (int game = 1; game <= 2; ++game) {
                SCOPED_TRACE(game);
                ASSERT_NO_FATAL_FAILURE(ticks(game == 1 ? 10 : 0));
                ASSERT_TRUE(field->IsGameReady());
                fw::TestInput::Click(*w, 369 + 15, 277 + 7);
                ASSERT_NO_FATAL_FAILURE(ticks(3));
                rndScript = {29.5 / 10000.0, 0.0};
                ASSERT_NO_FATAL_FAILURE(ticks(1));
                EXPECT_FALSE(field->IsGameReady());
                EXPECT_EQ(field->MouseCursor(), nullptr);
                fw::TestInput::Click(*w, 14 + 2 + 5 * 32 + 16, 14 + 2 + 2 * 32 + 16);
                ASSERT_NO_FATAL_FAILURE(ticks(3));
                EXPECT_TRUE(field->IsGameReady()) << "the insect was found";
                // Until its leaf has closed again.
                ASSERT_NO_FATAL_FAILURE(ticks(20));
            }
        });
        fw::Platform::SetResourcesPath("");
        err.Stop();

        EXPECT_EQ(status, 0);
        EXPECT_EQ(fifo.Blocked(), 0) << "something waited on the FIFO";
        std::vector<std::string> reports;
        for (const std::string& line : err.Lines()) {
            EXPECT_EQ(line.find("libpng"), std::string::npos) << line;
            if (line.rfind("Resource ", 0) == 0) reports.push_back(line);
        }
        std::sort(reports.begin(), reports.end());
        std::string where = " (searched " + folder + ")";
        EXPECT_EQ(reports,
                  (std::vector<std::string>{
                      "Resource \"LevelPict.png\" could not be loaded: truncated PNG data" + where,
                      "Resource \"PanelPict.png\" could not be loaded: not a plain file" + where,
                      "Resource \"RemainPict.png\" could not be loaded: missing" + where,
                      "Resource \"StartButtonPictD.png\" could not be loaded: damaged PNG data (checksum "
                      "of IDAT)" +
                          where,
                      "Resource \"cursors/168.png\" could not be loaded: missing" + where,
                  }))
            << err.Text();
    });
}
