// Text streams: bytes in and out as they are, failures as IOException, no writing through links.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "framework/IOException.h"
#include "framework/TextInputStream.h"
#include "framework/TextOutputStream.h"
#include "support/ScratchHome.h"

using namespace fw;

// Create empties an existing file first: 26 bytes of old content end up as exactly the 5 bytes
// written. The two Writes are joined with no line ends added between them, and the NUL and 0xFF
// bytes come back unchanged, both from disk and through ReadAll.
TEST(TextStream, WritesAndReadsBytesWithoutLineEnds) {
    ScratchHome home;
    auto file = New<FolderItem>(home.Root() + "/f");
    ScratchHome::Write(file->NativePath(), "old content that is longer");
    auto out = TextOutputStream::Create(file);
    out->Write("00");
    // The explicit length of 3 is needed because the literal holds a NUL. Built from the literal
    // alone, the string would stop at "6", and the NUL and 0xFF would never be written.
    out->Write(std::string("6\0\xFF", 3));
    out->Close();
    EXPECT_EQ(ScratchHome::Read(file->NativePath()), std::string("006\0\xFF", 5));
    auto in = TextInputStream::Open(file);
    EXPECT_EQ(in->ReadAll(), std::string("006\0\xFF", 5));
    in->Close();
}

TEST(TextStream, OpenAndCreateFailuresRaiseIOException) {
    ScratchHome home;
    ScratchHome::Write(home.Root() + "/plain", "x");
    // Each path fails for a different reason: the file is missing, the path is a folder rather
    // than a file, or the path goes below a plain file as if it were a folder.
    for (std::string path : {home.Root() + "/missing", home.Root(), home.Root() + "/plain/below"}) {
        EXPECT_THROW(TextInputStream::Open(New<FolderItem>(path)), IOException) << path;
    }
    // "/none/f" fails because its parent folder does not exist, so Create does not make missing
    // folders. The other two paths mirror the open cases.
    for (std::string path : {home.Root() + "/none/f", home.Root(), home.Root() + "/plain/below"}) {
        EXPECT_THROW(TextOutputStream::Create(New<FolderItem>(path)), IOException) << path;
    }
    // A failed Create on "plain/below" must not have opened, truncated or replaced "plain".
    EXPECT_EQ(ScratchHome::Read(home.Root() + "/plain"), "x");
}

TEST(TextStream, CreateNeverWritesThroughALink) {
    ScratchHome home;
    std::string target = home.Root() + "/target";
    ScratchHome::Write(target, "keep");
    ASSERT_EQ(::symlink(target.c_str(), (home.Root() + "/link").c_str()), 0);
    // Create refuses a symbolic link outright rather than following it, and the target still holds
    // "keep" afterwards.
    EXPECT_THROW(TextOutputStream::Create(New<FolderItem>(home.Root() + "/link")), IOException);
    EXPECT_EQ(ScratchHome::Read(target), "keep");
}

// Opening a FIFO normally waits for the other end, so this test would hang unless both Create and
// Open refuse it straight away.
TEST(TextStream, CreateRefusesAFifoWithoutBlocking) {
    ScratchHome home;
    std::string fifo = home.Root() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(TextOutputStream::Create(New<FolderItem>(fifo)), IOException);
    EXPECT_THROW(TextInputStream::Open(New<FolderItem>(fifo)), IOException);
}

TEST(TextStream, OverwriteReplacesTheBytesWhereTheyAreOnlyAtClose) {
    struct Case {
        const char* what;
        std::string old, written;
    } cases[] = {
        {"shorter", "0061 and a long tail", "0072"},
        {"longer", "0061", "0072 and more"},
        {"same length", "0061", "0072"},
        {"no file yet", "", "0072"},
    };
    // Each case gets its own ScratchHome, so no file is left over from the case before.
    for (auto& c : cases) {
        ScratchHome home;
        std::string path = home.Root() + "/f";
        if (!c.old.empty()) {
            ScratchHome::Write(path, c.old);
        }
        // The "no file yet" case has no file here, and the inode check after Close runs only when
        // this value is nonzero.
        ino_t before = ScratchHome::Inode(path);
        auto out = TextOutputStream::Overwrite(New<FolderItem>(path));
        // The text goes in as two Writes, so the check covers pieces being collected and not only
        // a single write.
        out->Write(c.written.substr(0, 2));
        out->Write(c.written.substr(2));
        // Nothing has changed before Close, so a stream dropped here would have harmed nothing.
        EXPECT_EQ(ScratchHome::Read(path), c.old) << c.what;
        out->Close();
        // The shorter case shows that the old tail is gone, not overlaid: "0061 and a long tail"
        // becomes exactly "0072".
        EXPECT_EQ(ScratchHome::Read(path), c.written) << c.what;
        if (before != 0) {
            // The same inode means the bytes were replaced inside the existing file, not by
            // putting a new file at the path.
            EXPECT_EQ(ScratchHome::Inode(path), before) << c.what << ": the same file";
        }
    }
    ScratchHome home;
    std::string target = home.Root() + "/target";
    ScratchHome::Write(target, "keep");
    ASSERT_EQ(::symlink(target.c_str(), (home.Root() + "/link").c_str()), 0);
    // Overwrite refuses a link just as Create does.
    EXPECT_THROW(TextOutputStream::Overwrite(New<FolderItem>(home.Root() + "/link")), IOException);
    EXPECT_EQ(ScratchHome::Read(target), "keep");
}

// Read(n) returns up to n bytes. Over 100001 bytes, 3 plus 99997 take all the 'a's, the ask for 10
// gets only "b", and at end of file it gives "".
TEST(TextStream, ReadTakesAtMostTheBytesAskedFor) {
    ScratchHome home;
    std::string path = home.Root() + "/f";
    ScratchHome::Write(path, std::string(100000, 'a') + "b");
    auto in = TextInputStream::Open(New<FolderItem>(path));
    EXPECT_EQ(in->Read(3), "aaa");
    EXPECT_EQ(in->Read(99997), std::string(99997, 'a'));
    EXPECT_EQ(in->Read(10), "b");
    EXPECT_EQ(in->Read(10), "");
}
