// Resource files: read only as plain files without blocking, checked before decoding, and a file that cannot
// be loaded reported once however often it is tried again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "framework/Graphics.h"
#include "framework/MouseCursor.h"
#include "framework/Picture.h"
#include "framework/Platform.h"
#include "framework/ReadPlainFile.h"
#include "framework/ResourceFork.h"
#include "framework/ResourcePicture.h"
#include "framework/Sound.h"
#include "support/NormalUser.h"
#include "support/ScratchHome.h"
#include "support/StderrCapture.h"
#include "support/WatchedFifo.h"

namespace fs = std::filesystem;

namespace {

std::string Shipped(const std::string& name) {
    return *ScratchHome::Read(fw::Platform::ResourcesPath() + "/" + name);
}

uint32_t Crc32(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// The PNG with one byte of its first IDAT chunk's data changed; with fixChecksum the chunk's checksum is made
// to fit again, so only the compressed data is wrong.
std::string DamagedPng(const std::string& png, bool fixChecksum) {
    std::string out = png;
    size_t idat = out.find("IDAT");
    size_t length = (static_cast<unsigned char>(out[idat - 4]) << 24) |
                    (static_cast<unsigned char>(out[idat - 3]) << 16) |
                    (static_cast<unsigned char>(out[idat - 2]) << 8) |
                    static_cast<unsigned char>(out[idat - 1]);
    out[idat + 4 + length / 2] = static_cast<char>(out[idat + 4 + length / 2] ^ 0x5A);
    out[idat + 4] = static_cast<char>(0xFF);  // no longer a zlib header
    if (fixChecksum) {
        uint32_t crc = Crc32(out.substr(idat, 4 + length));
        for (int i = 0; i < 4; ++i) out[idat + 4 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
    return out;
}

// The PNG with a large private chunk of zeros after its header, so that reading it costs something.
std::string Padded(const std::string& png, size_t size) {
    std::string chunk = "hiSo" + std::string(size, '\0');
    uint32_t crc = Crc32(chunk);
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>(size >> (24 - 8 * i));
    out += chunk;
    for (int i = 0; i < 4; ++i) out += static_cast<char>(crc >> (24 - 8 * i));
    const size_t afterHeader = 8 + 12 + 13;  // the signature, then IHDR with its 13 bytes of data
    return png.substr(0, afterHeader) + out + png.substr(afterHeader);
}

// The opens of the files of a folder, as the kernel reports them to an inotify watch.
class Opens {
public:
    explicit Opens(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN) >= 0;
    }
    ~Opens() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Watching() const { return watching_; }
    // The opens of that name since the last call for it. The kernel queues each event before the open
    // returns, so nothing is still on its way; it merges an event into the same one still unread, so each
    // open to be counted must be read before the next.
    int Of(const std::string& name) {
        alignas(inotify_event) char buffer[65536];
        ssize_t n;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(p);
                if (event->len > 0) ++counts_[event->name];
                p += sizeof(inotify_event) + event->len;
            }
        }
        return std::exchange(counts_[name], 0);
    }

private:
    int fd_;
    bool watching_ = false;
    std::map<std::string, int> counts_;
};

// Writes the bytes into a new file that then takes the name, last modified an hour ago, as an installed file
// would be.
void ReplaceWithOldFile(const std::string& path, const std::string& bytes) {
    std::string fresh = path + ".new";
    ScratchHome::Write(fresh, bytes);
    timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, fresh.c_str(), times, 0);
    fs::rename(fresh, path);
}

class ResourceFiles : public ::testing::Test {
protected:
    ScratchHome home;
    NormalUser user;
    std::string folder = home.Root() + "/resources";
    std::string panel = Shipped("PanelPict.png");
    std::string cursor = Shipped("cursors/168.png");

    void SetUp() override { fs::create_directories(folder + "/cursors"); }
    void TearDown() override { fw::Platform::SetResourcesPath(""); }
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

TEST_F(ResourceFiles, PicturesAndCursorsComeOnlyFromWholePlainFilesAndTheImageLibraryStaysQuiet) {
    ScratchHome::Write(In("good.png"), panel);
    ScratchHome::Write(In("cursor.png"), cursor);
    ScratchHome::Write(In("truncated.png"), panel.substr(0, panel.size() / 2));
    ScratchHome::Write(In("damaged.png"), DamagedPng(panel, false));
    ScratchHome::Write(In("text.png"), "not a picture at all");
    WatchedFifo fifo(In("fifo.png"));
    ASSERT_TRUE(fifo.Made());

    StderrCapture err;
    struct Case {
        const char* name;
        bool loads;
        std::string why;
    } cases[] = {
        {"good.png", true, ""},
        {"fifo.png", false, "not a plain file"},
        {"missing.png", false, "missing"},
        {"truncated.png", false, "truncated PNG data"},
        {"damaged.png", false, "damaged PNG data (checksum of IDAT)"},
        {"text.png", false, "not a picture that can be read"},
    };
    for (auto& c : cases) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::string why, cursorWhy;
            fw::Ref<fw::Picture> picture;
            fw::Ref<fw::MouseCursor> pointer;
            double took = Seconds(fifo, [&] {
                picture = fw::Picture::Open(In(c.name), &why);
                pointer = fw::MouseCursor::Open(In(c.name), &cursorWhy);
            });
            EXPECT_LT(took, 1.0) << c.name;
            EXPECT_EQ(picture.IsNil(), !c.loads) << c.name;
            EXPECT_EQ(pointer.IsNil(), !c.loads) << c.name;
            EXPECT_EQ(why.substr(0, c.why.size()), c.why) << c.name;
            EXPECT_EQ(cursorWhy.substr(0, c.why.size()), c.why) << c.name;
        }
    }
    // Read from its bytes, the picture is the same as the shipped file gives.
    auto good = fw::Picture::Open(In("good.png"));
    auto shipped = fw::Picture::Open(fw::Platform::ResourcesPath() + "/PanelPict.png");
    ASSERT_TRUE(good && shipped);
    ASSERT_EQ(good->Width(), shipped->Width());
    ASSERT_EQ(good->Height(), shipped->Height());
    int differing = 0;
    for (int32_t y = 0; y < good->Height(); ++y)
        for (int32_t x = 0; x < good->Width(); ++x)
            differing += good->Graphics()->Pixel(x, y) != shipped->Graphics()->Pixel(x, y);
    EXPECT_EQ(differing, 0);
    // The hot spot comes from the PNG's text, which survives the reading from bytes.
    auto pointer = fw::MouseCursor::Open(In("cursor.png"));
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->HotSpotX(), 9);  // as tools/artwork/cursor.py draws it
    EXPECT_EQ(pointer->HotSpotY(), 9);
    err.Stop();
    EXPECT_EQ(err.Text(), "");
    EXPECT_EQ(fifo.Blocked(), 0);
}

TEST_F(ResourceFiles, DataTheImageLibraryFailsOnIsHandedToItOnlyOnce) {
    // The checksums fit, so only the library can tell that the compressed data is broken.
    ScratchHome::Write(In("broken.png"), DamagedPng(panel, true));
    StderrCapture err;
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::string why;
        EXPECT_TRUE(fw::Picture::Open(In("broken.png"), &why).IsNil());
        EXPECT_EQ(why.rfind("not a picture that can be read", 0), 0u) << why;
    }
    err.Stop();
    EXPECT_LE(err.Lines().size(), 1u) << err.Text();
    // Other bytes in the same place are tried afresh.
    ScratchHome::Write(In("broken.png"), panel);
    EXPECT_FALSE(fw::Picture::Open(In("broken.png")).IsNil());
}

TEST_F(ResourceFiles, AFileThatFailedIsReadAgainOnlyOnceItChanged) {
    std::string sound = Shipped("TestSnd.wav");
    fw::Platform::SetResourcesPath(folder);
    const std::string panelPadded = Padded(panel, 8 << 20);
    std::string noFormat = sound;
    noFormat.replace(12, 4, "fmX ");  // no format chunk: not a PCM WAV sound
    struct Case {
        std::string name, good, bad;
        std::function<bool()> load;  // with a fresh accessor, so only the failure can be remembered
    } cases[] = {
        {"PanelPict.png", panelPadded, DamagedPng(panelPadded, false),
         [] { return !fw::ResourcePicture("PanelPict.png").Get().IsNil(); }},
        {"cursors/168.png", cursor, DamagedPng(cursor, true),
         [] { return !fw::ResourceFork().getCursor(168).IsNil(); }},
        {"TestSnd.wav", sound, noFormat, [this] { return !fw::Sound::Open(In("TestSnd.wav")).IsNil(); }},
    };
    StderrCapture err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.good.size(), c.bad.size());
        std::string path = In(c.name);
        Opens opens(fs::path(path).parent_path().string());
        ASSERT_TRUE(opens.Watching());
        std::string base = fs::path(path).filename().string();

        // Fixed in place the moment after a failure, with the same size and perhaps the same times.
        ScratchHome::Write(path, c.bad);
        EXPECT_FALSE(c.load());
        ScratchHome::Write(path, c.good);
        EXPECT_TRUE(c.load());

        // An old damaged file is read once, however often it is asked for; so is the one that replaces it.
        for (int change = 0; change < 2; ++change) {
            ReplaceWithOldFile(path, c.bad);
            opens.Of(base);
            int reads = 0;
            for (int tick = 0; tick < 30; ++tick) {
                EXPECT_FALSE(c.load());
                reads += opens.Of(base);
            }
            EXPECT_EQ(reads, 1) << "change " << change;
        }
        // Fixed in place: the next call loads it.
        ScratchHome::Write(path, c.good);
        EXPECT_TRUE(c.load());
        EXPECT_EQ(opens.Of(base), 1);
        // Fixed in place with the old size and modification time: the change time alone tells.
        ReplaceWithOldFile(path, c.bad);
        EXPECT_FALSE(c.load());
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        ScratchHome::Write(path, c.good);
        timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        EXPECT_TRUE(c.load()) << "fixed with the same size and modification time";
        // Made unreadable and back, by a user whom file modes bind: the permission change alone is seen.
        ReplaceWithOldFile(path, c.good);
        user.Own(home);
        user.Chown(folder);
        user.Chown(path);
        EXPECT_EQ(user.Run([&] {
            std::string wrong;
            ::chmod(path.c_str(), 0);
            if (c.load()) wrong += "loaded while unreadable; ";
            ::chmod(path.c_str(), 0644);
            if (!c.load()) wrong += "not loaded once readable again";
            return wrong;
        }),
                  "");
    }
}

// A failure is kept only once the file has lain unchanged a few seconds: a file written just now may be
// written again within the same coarse time stamp, so it is read again at every call until then.
TEST_F(ResourceFiles, AFailureOfAFileWrittenJustNowIsNotKept) {
    fw::Platform::SetResourcesPath(folder);
    const std::string path = In("PanelPict.png");
    Opens opens(folder);
    ASSERT_TRUE(opens.Watching());
    struct Case {
        int secondsAgo, reads;
    } cases[] = {{0, 5}, {2, 5}, {10, 1}, {3600, 1}};
    StderrCapture err;
    for (const Case& c : cases) {
        ScratchHome::Write(path, DamagedPng(panel, false));
        timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - c.secondsAgo, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        opens.Of("PanelPict.png");
        int reads = 0;
        for (int tick = 0; tick < 5; ++tick) {
            EXPECT_TRUE(fw::ResourcePicture("PanelPict.png").Get().IsNil());
            reads += opens.Of("PanelPict.png");
        }
        EXPECT_EQ(reads, c.reads) << "modified " << c.secondsAgo << " s before";
    }
}

TEST_F(ResourceFiles, EachResourceThatCannotBeLoadedIsReportedOnceAndStillTriedAgain) {
    fw::Platform::SetResourcesPath(folder);
    ScratchHome::Write(In("Truncated.png"), panel.substr(0, panel.size() - 20));
    ScratchHome::Write(In("Damaged.png"), DamagedPng(panel, false));
    WatchedFifo fifo(In("Fifo.png"));
    ASSERT_TRUE(fifo.Made());
    fw::ResourcePicture missing("Missing.png"), truncated("Truncated.png"), damaged("Damaged.png"),
        inFifo("Fifo.png");
    fw::ResourceFork fork;

    StderrCapture err;
    for (int tick = 0; tick < 30; ++tick) {
        fifo.Beat();
        EXPECT_TRUE(missing.Get().IsNil());
        EXPECT_TRUE(truncated.Get().IsNil());
        EXPECT_TRUE(damaged.Get().IsNil());
        EXPECT_TRUE(inFifo.Get().IsNil());
        EXPECT_TRUE(fork.getCursor(168).IsNil());
    }
    // Put right, each loads at its next try, with nothing more said.
    ScratchHome::Write(In("Missing.png"), panel);
    ::unlink(In("Fifo.png").c_str());
    ScratchHome::Write(In("Fifo.png"), panel);
    ScratchHome::Write(In("cursors/168.png"), cursor);
    EXPECT_FALSE(missing.Get().IsNil());
    EXPECT_FALSE(inFifo.Get().IsNil());
    EXPECT_FALSE(fork.getCursor(168).IsNil());
    EXPECT_TRUE(truncated.Get().IsNil());
    err.Stop();

    std::string where = " (searched " + folder + ")";
    EXPECT_EQ(err.Lines(), (std::vector<std::string>{
                               "Resource \"Missing.png\" could not be loaded: missing" + where,
                               "Resource \"Truncated.png\" could not be loaded: truncated PNG data" + where,
                               "Resource \"Damaged.png\" could not be loaded: damaged PNG data (checksum of "
                               "IDAT)" +
                                   where,
                               "Resource \"Fifo.png\" could not be loaded: not a plain file" + where,
                               "Resource \"cursors/168.png\" could not be loaded: missing" + where,
                           }));
    EXPECT_EQ(fifo.Blocked(), 0);
}

TEST_F(ResourceFiles, WithoutAResourcesFolderEachFileNamesTheFoldersSearched) {
    std::string gone = home.Root() + "/no-resources";
    fw::Platform::SetResourcesPath(gone);
    fw::ResourcePicture picture("LevelPict.png");
    StderrCapture err;
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_TRUE(picture.Get().IsNil());
        EXPECT_TRUE(fw::ResourceFork().getCursor(168).IsNil());
    }
    err.Stop();
    EXPECT_EQ(
        err.Lines(),
        (std::vector<std::string>{
            "Resource \"LevelPict.png\" could not be loaded: no resources folder (searched " + gone + ")",
            "Resource \"cursors/168.png\" could not be loaded: no resources folder (searched " + gone + ")",
        }));
    // The folders of an installed game: beside the program, then under share.
    fw::Platform::SetResourcesPath("");
    auto candidates = fw::Platform::ResourcesCandidates();
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(fs::path(candidates[0]).filename(), "resources");
    EXPECT_EQ(fs::path(candidates[1]).parent_path().filename(), "hisomori");
    EXPECT_EQ(fw::Platform::ResourcesPath(), candidates[0]);
}
