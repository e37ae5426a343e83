// Shadow-file replacement: the shadow's name, its statuses, and the exchange or move in CleanUp.
#include "components/ShadowFiler.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/ScratchHome.h"

using fw::FolderItem;
using fw::New;

namespace {

// Exposes the blocks, and can refuse the exchange to reach the move.
class OpenShadowFiler : public ShadowFiler {
public:
    OpenShadowFiler(const fw::Ref<FolderItem>& base, bool refuseExchange = false)
        : ShadowFiler(base), refuseExchange_(refuseExchange) {}
    const fw::MemoryBlock& BaseSpec() const { return *TheFSSP1; }
    int exchanges = 0;

protected:
    bool TbExchangeFiles(const fw::Ref<FolderItem>& first, const fw::Ref<FolderItem>& second) override {
        ++exchanges;
        return !refuseExchange_ && ShadowFiler::TbExchangeFiles(first, second);
    }

private:
    bool refuseExchange_;
};

// The names that were deleted from one folder while it was watched.
class DeletionWatch {
public:
    explicit DeletionWatch(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_DELETE);
    }
    ~DeletionWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    DeletionWatch(const DeletionWatch&) = delete;
    DeletionWatch& operator=(const DeletionWatch&) = delete;

    bool Watching() const { return fd_ >= 0; }
    std::vector<std::string> Deleted() const {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) names.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int fd_;
};

}  // namespace

TEST(ShadowFiler, ShadowNameIsTheStemCutByWholeCharactersAndSixDigits) {
    struct Case {
        std::string base, shadow;
    } cases[] = {
        {"prefs", "prefs000001"},
        {std::string(25, 'a'), std::string(25, 'a') + "000001"},
        {std::string(30, 'b'), std::string(25, 'b') + "000001"},
        {"ひそもりの設定ひそ", "ひそもりの設定ひ000001"},  // nine three-byte characters: 24 bytes stay
        {"ab" + std::string("ひそもりの設定ひそ"), "abひそもりの設定000001"},  // 29 bytes: 23 stay
    };
    for (auto& c : cases) {
        ScratchHome home;
        auto base = New<FolderItem>(home.Config() + "/" + c.base);
        ShadowFiler filer(base);
        EXPECT_EQ(filer.RefStatus(), ShadowFiler::kShadowReady) << c.base;
        EXPECT_TRUE(filer.RefShadowAvail());
        auto shadow = filer.RefShadowFile();
        ASSERT_TRUE(shadow);
        EXPECT_EQ(shadow->Name(), c.shadow);
        EXPECT_EQ(shadow->Parent()->NativePath(), home.TemporaryItems());
        // Claimed, for the caller to write: it exists, empty and private.
        EXPECT_TRUE(shadow->Exists());
        EXPECT_EQ(ScratchHome::Read(shadow->NativePath()), "");
        EXPECT_EQ(shadow->Permissions(), 0600);
        EXPECT_EQ(filer.VersionInfo(), "2011-11-25,1");
    }
}

TEST(ShadowFiler, ShadowNamesInUseArePassedOverAndLeftAlone) {
    ScratchHome home;
    std::filesystem::create_directory(home.TemporaryItems());
    for (int n = 1; n <= 4; ++n)
        ScratchHome::Write(home.TemporaryItems() + "/prefs00000" + std::to_string(n), "left");
    ShadowFiler filer(New<FolderItem>(home.Config() + "/prefs"));
    EXPECT_EQ(filer.RefShadowFile()->Name(), "prefs000005");
    filer.CleanUp();
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(ScratchHome::Read(home.TemporaryItems() + "/prefs00000" + std::to_string(n)), "left");
}

TEST(ShadowFiler, SaversAtTheSameMomentAreHandedShadowsOfTheirOwn) {
    ScratchHome home;
    std::string basePath = home.Config() + "/prefs";
    ScratchHome::Write(basePath, "old");
    ShadowFiler first(New<FolderItem>(basePath));
    ShadowFiler second(New<FolderItem>(basePath));
    ASSERT_EQ(first.RefStatus(), ShadowFiler::kShadowReady);
    ASSERT_EQ(second.RefStatus(), ShadowFiler::kShadowReady);
    EXPECT_EQ(first.RefShadowFile()->Name(), "prefs000001");
    EXPECT_EQ(second.RefShadowFile()->Name(), "prefs000002");

    // The first writes and puts its shadow in place while the second has not written yet.
    ScratchHome::Write(first.RefShadowFile()->NativePath(), "first");
    first.CleanUp();
    EXPECT_EQ(ScratchHome::Read(basePath), "first");
    ScratchHome::Write(second.RefShadowFile()->NativePath(), "second");
    second.CleanUp();
    EXPECT_EQ(ScratchHome::Read(basePath), "second");
    EXPECT_TRUE(ScratchHome::Names(home.TemporaryItems()).empty());
}

TEST(ShadowFiler, WithoutAShadowTheCallerGetsTheBaseOrNothing) {
    ScratchHome home;
    std::filesystem::create_directory(home.Config() + "/folder");
    ShadowFiler onFolder(New<FolderItem>(home.Config() + "/folder"));
    EXPECT_EQ(onFolder.RefStatus(), ShadowFiler::kBaseIsFolder);
    EXPECT_FALSE(onFolder.RefShadowFile());
    EXPECT_FALSE(onFolder.RefShadowAvail());

    // Something that is not our private folder holds the temporary-items name.
    ScratchHome::Write(home.TemporaryItems(), "not a folder");
    auto base = New<FolderItem>(home.Config() + "/prefs");
    ShadowFiler noTemporary(base);
    EXPECT_EQ(noTemporary.RefStatus(), ShadowFiler::kNoTemporaryFolder);
    EXPECT_EQ(noTemporary.RefShadowFile(), base);
    ScratchHome::Write(base->NativePath(), "written in place");
    noTemporary.CleanUp();
    EXPECT_EQ(noTemporary.RefStatus(), ShadowFiler::kCleanedUp);
    EXPECT_EQ(ScratchHome::Read(base->NativePath()), "written in place");
    EXPECT_EQ(ScratchHome::Read(home.TemporaryItems()), "not a folder");

    EXPECT_THROW(ShadowFiler(nullptr), fw::NilObjectException);
}

TEST(ShadowFiler, CleanUpPutsTheShadowInTheBasesPlace) {
    struct Case {
        const char* what;
        bool baseExists, shadowWritten, refuseExchange;
        std::optional<std::string> base;  // afterwards
        int exchanges;
        int32_t baseMode, modeAfter;  // the base file's permissions before and after
    } cases[] = {
        {"exchange", true, true, false, "new", 1, 0600, 0600},
        {"exchange of a file others may read", true, true, false, "new", 1, 0644, 0644},
        {"exchange refused: rename over the base", true, true, true, "new", 1, 0640, 0640},
        {"no base: move", false, true, false, "new", 0, -1, 0600},
        {"nothing written", true, false, false, "old", 0, 0640, 0640},
        {"nothing written, no base", false, false, false, std::nullopt, 0, -1, -1},
    };
    for (auto& c : cases) {
        ScratchHome home;
        std::string basePath = home.Config() + "/prefs";
        if (c.baseExists) {
            ScratchHome::Write(basePath, "old");
            ::chmod(basePath.c_str(), static_cast<mode_t>(c.baseMode));
        }
        OpenShadowFiler filer(New<FolderItem>(basePath), c.refuseExchange);
        auto shadow = filer.RefShadowFile();
        ino_t shadowInode = 0;
        if (c.shadowWritten) {
            ScratchHome::Write(shadow->NativePath(), "new");
            shadowInode = ScratchHome::Inode(shadow->NativePath());
        }
        // The old base is replaced in one step: at no moment is there no file under its name.
        DeletionWatch watch(home.Config());
        ASSERT_TRUE(watch.Watching());
        filer.CleanUp();
        EXPECT_EQ(watch.Deleted(), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(filer.RefStatus(), ShadowFiler::kCleanedUp) << c.what;
        EXPECT_EQ(ScratchHome::Read(basePath), c.base) << c.what;
        EXPECT_EQ(filer.exchanges, c.exchanges) << c.what;
        EXPECT_EQ(New<FolderItem>(basePath)->Permissions(), c.modeAfter) << c.what;
        if (c.shadowWritten) {
            EXPECT_EQ(ScratchHome::Inode(basePath), shadowInode) << c.what << ": not a copy";
        }
        EXPECT_TRUE(ScratchHome::Names(home.TemporaryItems()).empty()) << c.what << ": no shadow remains";
        std::vector<std::string> names{".hisomori-temporary-items"};
        if (c.base) names.push_back("prefs");
        EXPECT_EQ(ScratchHome::Names(home.Config()), names) << c.what;
        EXPECT_FALSE(filer.RefShadowFile());
        EXPECT_FALSE(filer.RefShadowAvail());

        // A spent object touches nothing more.
        filer.Abort();
        EXPECT_EQ(filer.RefStatus(), ShadowFiler::kAborted);
        EXPECT_EQ(ScratchHome::Read(basePath), c.base) << c.what;
    }
}

TEST(ShadowFiler, AbortDropsTheShadowAndLeavesTheBase) {
    ScratchHome home;
    std::string basePath = home.Config() + "/prefs";
    ScratchHome::Write(basePath, "old");
    ShadowFiler filer(New<FolderItem>(basePath));
    ScratchHome::Write(filer.RefShadowFile()->NativePath(), "half");
    filer.Abort();
    EXPECT_EQ(filer.RefStatus(), ShadowFiler::kAborted);
    EXPECT_EQ(ScratchHome::Read(basePath), "old");
    EXPECT_TRUE(ScratchHome::Names(home.TemporaryItems()).empty());
    filer.CleanUp();
    EXPECT_EQ(filer.RefStatus(), ShadowFiler::kCleanedUp);
    EXPECT_EQ(ScratchHome::Read(basePath), "old");
}

TEST(ShadowFiler, SpecificationBlockHoldsTheNameInShiftJisCutTo63Bytes) {
    ScratchHome home;
    std::string name;
    for (int i = 0; i < 35; ++i) name += "設";  // 70 bytes in Shift_JIS
    std::string basePath = home.Config() + "/" + name;
    ScratchHome::Write(basePath, "old");
    OpenShadowFiler filer(New<FolderItem>(basePath));
    ScratchHome::Write(filer.RefShadowFile()->NativePath(), "new");
    auto base = New<FolderItem>(basePath);
    int32_t vRefNum = base->MacVRefNum(), dirID = base->MacDirID();
    filer.CleanUp();
    ASSERT_EQ(filer.exchanges, 1);
    const fw::MemoryBlock& spec = filer.BaseSpec();
    EXPECT_EQ(spec.Size(), 70);
    EXPECT_EQ(spec.Int16Value(0), vRefNum);
    EXPECT_EQ(spec.Int32Value(2), dirID);
    EXPECT_EQ(spec.Byte(6), 63);
    std::string expected;
    for (int i = 0; i < 31; ++i) expected += "\x90\xDD";
    expected += "\x90";  // the cut splits the last character
    EXPECT_EQ(spec.StringValue(7, 63), expected);
    // The exchange still found the file: one name in the folder cuts to those bytes.
    EXPECT_EQ(ScratchHome::Read(basePath), "new");
}
