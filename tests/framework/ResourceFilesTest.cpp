// Resource files: read only as plain files, without blocking.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/MouseCursor.h"
#include "framework/Picture.h"
#include "framework/Platform.h"
#include "framework/ReadPlainFile.h"
#include "support/ScratchHome.h"
#include "support/WatchedFifo.h"

namespace fs = std::filesystem;

namespace {

class ResourceFiles : public ::testing::Test {
protected:
    ScratchHome home;
    std::string folder = home.Root() + "/resources";

    void SetUp() override { fs::create_directories(folder + "/cursors"); }
    std::string In(const std::string& name) const { return folder + "/" + name; }
};

// The time a call takes; the FIFO's watch is told that the test went on before it.
template <class F>
double Seconds(WatchedFifo& fifo, F f) {
    fifo.Beat();
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST_F(ResourceFiles, OnlyAPlainFileIsReadAndNothingElseCanHangTheReader) {
    ScratchHome::Write(In("plain"), "abc");
    ScratchHome::Write(In("empty"), "");
    fs::create_symlink(In("plain"), In("link"));
    fs::create_symlink(In("nowhere"), In("dangling"));
    fs::create_directory(In("folder"));
    WatchedFifo fifo(In("fifo"));
    ASSERT_TRUE(fifo.Made());
    struct Case {
        std::string path;
        std::optional<std::string> bytes;
        std::string why;
    } cases[] = {
        {In("plain"), "abc", ""},
        {In("empty"), "", ""},
        {In("link"), "abc", ""},
        {In("missing"), std::nullopt, "missing"},
        {In("dangling"), std::nullopt, "missing"},
        {In("folder"), std::nullopt, "not a plain file"},
        {In("fifo"), std::nullopt, "not a plain file"},
        {"/dev/zero", std::nullopt, "not a plain file"},
    };
    for (auto& c : cases) {
        std::string why;
        std::optional<std::string> bytes;
        double took = Seconds(fifo, [&] { bytes = fw::ReadPlainFile(c.path, &why); });
        EXPECT_EQ(bytes, c.bytes) << c.path;
        if (!c.bytes) {
            EXPECT_EQ(why, c.why) << c.path;
        }
        EXPECT_LT(took, 1.0) << c.path;
    }
    EXPECT_EQ(fifo.Blocked(), 0);

    std::string why;
    EXPECT_EQ(fw::ReadPlainFile(In("plain"), &why, 3), "abc");
    EXPECT_EQ(fw::ReadPlainFile(In("plain"), &why, 2), std::nullopt);
    EXPECT_EQ(why, "larger than 2 bytes");

    if (!ScratchHome::RunningAsRoot()) {
        ::chmod(In("plain").c_str(), 0);
        EXPECT_EQ(fw::ReadPlainFile(In("plain"), &why), std::nullopt);
        EXPECT_EQ(why, "Permission denied");
    }
}

TEST_F(ResourceFiles, PicturesAndTheCursorAreReadTheSameWay) {
    std::string shipped = fw::Platform::ResourcesPath();
    fs::copy_file(shipped + "/PanelPict.png", In("good.png"));
    fs::copy_file(shipped + "/cursors/168.png", In("cursor.png"));
    WatchedFifo fifo(In("fifo.png"));
    ASSERT_TRUE(fifo.Made());
    for (const char* name : {"fifo.png", "missing.png"}) {
        std::string why, cursorWhy;
        double took = Seconds(fifo, [&] {
            EXPECT_TRUE(fw::Picture::Open(In(name), &why).IsNil()) << name;
            EXPECT_TRUE(fw::MouseCursor::Open(In(name), &cursorWhy).IsNil()) << name;
        });
        EXPECT_LT(took, 1.0) << name;
        EXPECT_EQ(why, std::string(name) == "fifo.png" ? "not a plain file" : "missing");
        EXPECT_EQ(cursorWhy, why);
    }
    EXPECT_EQ(fifo.Blocked(), 0);
    EXPECT_FALSE(fw::Picture::Open(In("good.png")).IsNil());
    // The hot spot comes from the PNG's text, which survives the reading from bytes.
    auto pointer = fw::MouseCursor::Open(In("cursor.png"));
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->HotSpotX(), 9);  // as tools/artwork/cursor.py draws it
    EXPECT_EQ(pointer->HotSpotY(), 9);
}
