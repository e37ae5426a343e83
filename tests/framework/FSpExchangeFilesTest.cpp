// The exchange of two files given by file specification blocks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "framework/Encodings.h"
#include "framework/FSpExchangeFiles.h"
#include "framework/FolderItem.h"
#include "framework/Text.h"
#include "support/ScratchHome.h"

using namespace fw;

namespace {

// Builds a 70-byte block: the volume as 16 bits at offset 0, the folder number as 32 bits at
// offset 2, a length byte at 6, and the name bytes from 7. The name is converted to MacJapanese
// and cut to 63 bytes, so a longer name leaves only its prefix.
Ref<MemoryBlock> SpecOf(const FolderItem& file) {
    auto block = New<MemoryBlock>(70);
    block->Int16Value(0, static_cast<int16_t>(file.MacVRefNum()));
    block->Int32Value(2, file.MacDirID());
    std::string name = LeftB(ConvertEncoding(file.Name(), Encodings::MacJapanese()), 63);
    block->Byte(6, static_cast<uint8_t>(name.size()));
    block->StringValue(7, static_cast<int32_t>(name.size()), name);
    return block;
}

}  // namespace

TEST(FSpExchangeFiles, SwapsContentsAndKeepsNames) {
    ScratchHome home;
    // The temporary-items folder has to exist before the shadow file can be written into it.
    std::filesystem::create_directory(home.TemporaryItems());
    auto base = New<FolderItem>(home.Config() + "/ひそもりの設定");
    auto shadow = New<FolderItem>(home.TemporaryItems() + "/ひそもりの設定000001");
    ScratchHome::Write(base->NativePath(), "0061");
    ScratchHome::Write(shadow->NativePath(), "0091");
    // A result of 0 means success. After it, each path holds the other's former content.
    EXPECT_EQ(FSpExchangeFiles(SpecOf(*base), SpecOf(*shadow)), 0);
    EXPECT_EQ(ScratchHome::Read(base->NativePath()), "0091");
    EXPECT_EQ(ScratchHome::Read(shadow->NativePath()), "0061");
}

TEST(FSpExchangeFiles, ANameCutTo63BytesResolvesOnlyWhenItIsUnique) {
    ScratchHome home;
    std::string longName;
    for (int i = 0; i < 40; ++i) longName += "設";  // 80 bytes in Shift_JIS
    // Counting the trailing letter, the name is 81 bytes. SpecOf cuts it to 63, which drops the
    // letter, so the block names only a prefix.
    auto a = New<FolderItem>(home.Config() + "/" + longName + "A");
    auto b = New<FolderItem>(home.Root() + "/b");
    ScratchHome::Write(a->NativePath(), "a");
    ScratchHome::Write(b->NativePath(), "b");
    // While only one file in the folder starts with that 63-byte prefix, the cut name resolves to
    // it and the exchange succeeds.
    EXPECT_EQ(FSpExchangeFiles(SpecOf(*a), SpecOf(*b)), 0);
    EXPECT_EQ(ScratchHome::Read(a->NativePath()), "b");

    // A second file with the same prefix makes the cut name ambiguous. The call then returns
    // kFnfErr and leaves the content as it was.
    ScratchHome::Write(home.Config() + "/" + longName + "B", "twin");
    EXPECT_EQ(FSpExchangeFiles(SpecOf(*a), SpecOf(*b)), kFnfErr);
    EXPECT_EQ(ScratchHome::Read(a->NativePath()), "b");
}

TEST(FSpExchangeFiles, FailsWithoutChangingAnything) {
    ScratchHome home;
    auto a = New<FolderItem>(home.Config() + "/a");
    auto b = New<FolderItem>(home.Root() + "/b");
    ScratchHome::Write(a->NativePath(), "a");
    ScratchHome::Write(b->NativePath(), "b");
    std::filesystem::create_directory(home.Root() + "/folder");

    auto unknownFolder = SpecOf(*a);
    // XOR with a fixed mask turns the folder number into one that no FolderItem reported.
    unknownFolder->Int32Value(2, unknownFolder->Int32Value(2) ^ 0x5A5A5A5A);
    // Built for a path that was never written, so it names a file its folder does not hold.
    auto missingName = SpecOf(*New<FolderItem>(home.Config() + "/nothing"));
    auto malformed = SpecOf(*a);
    // A length byte of 64 is one past the 63-byte limit.
    malformed->Byte(6, 64);
    struct Case {
        const char* what;
        Ref<MemoryBlock> first;
        int32_t result;
    } cases[] = {
        {"folder never handed out", unknownFolder, kDirNFErr},
        {"name not in its folder", missingName, kFnfErr},
        {"name longer than 63", malformed, kParamErr},
        {"a folder, not a file", SpecOf(*New<FolderItem>(home.Root() + "/folder")), kNotAFileErr},
    };
    // Each bad first block is paired with a valid second one. Both files must keep their content
    // after every failure.
    for (auto& c : cases) {
        EXPECT_EQ(FSpExchangeFiles(c.first, SpecOf(*b)), c.result) << c.what;
        EXPECT_EQ(ScratchHome::Read(a->NativePath()), "a") << c.what;
        EXPECT_EQ(ScratchHome::Read(b->NativePath()), "b") << c.what;
    }
    // A nil block throws instead of returning a code.
    EXPECT_THROW(FSpExchangeFiles(nullptr, SpecOf(*b)), NilObjectException);
}

TEST(FSpExchangeFiles, FilesOnTwoFileSystemsAreNotExchanged) {
    ScratchHome home;
    struct stat shm {
    }, tmp{};
    // Skips unless /dev/shm exists, is writable and lies on a different device from the scratch
    // home, since that is the only second file system this test looks for.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(home.Root().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system at /dev/shm";
    // The process id keeps runs that overlap from sharing one file.
    std::string other = "/dev/shm/hisomori-exchange-" + std::to_string(::getpid());
    auto a = New<FolderItem>(home.Root() + "/a");
    auto b = New<FolderItem>(other);
    ScratchHome::Write(a->NativePath(), "a");
    ScratchHome::Write(other, "b");
    // Files on different devices give kDiffVolErr, and neither file's content changes.
    EXPECT_EQ(FSpExchangeFiles(SpecOf(*a), SpecOf(*b)), kDiffVolErr);
    EXPECT_EQ(ScratchHome::Read(a->NativePath()), "a");
    EXPECT_EQ(ScratchHome::Read(other), "b");
    ::unlink(other.c_str());
}
