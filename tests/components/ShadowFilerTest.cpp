// Shadow-file replacement: the shadow's name, its statuses, and the exchange or move in CleanUp.
#include "components/ShadowFiler.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/FileClaim.h"
#include "framework/IOException.h"
#include "support/NormalUser.h"
#include "support/ScratchHome.h"

using fw::FolderItem;
using fw::New;

namespace {

// Exposes the blocks, and can refuse the exchange to reach the move.
class OpenShadowFiler : public ShadowFiler {
public:
    // Lets a test read the block the base's spec is built in, and count every exchange attempt,
    // refused ones included.
    OpenShadowFiler(const fw::Ref<FolderItem>& base, bool refuseExchange = false)
        : ShadowFiler(base), refuseExchange_(refuseExchange) {}
    const fw::MemoryBlock& BaseSpec() const { return *TheFSSP1; }
    int exchanges = 0;

protected:
    // The attempt is counted first. When refusing, it returns false without calling the real
    // exchange, so CleanUp must fall back to a rename over the base.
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
    // Opens the inotify descriptor as non-blocking, so Deleted can drain pending events without
    // waiting. If init fails, fd_ stays negative and Watching reports it.
    explicit DeletionWatch(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // IN_DELETE reports only entries removed directly in this folder. A rename over an
        // existing name is not a delete event. Removals inside subfolders, such as the
        // temporary-items folder, are not reported either.
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_DELETE);
    }
    ~DeletionWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    DeletionWatch(const DeletionWatch&) = delete;
    DeletionWatch& operator=(const DeletionWatch&) = delete;

    bool Watching() const { return fd_ >= 0; }
    // Drains every queued event. The loop ends when read returns 0 or -1, which on a non-blocking
    // descriptor means no events are left. Each record is an inotify_event header followed by len
    // bytes of name, so the offset moves past both.
    std::vector<std::string> Deleted() const {
        std::vector<std::string> names;
        // The buffer is aligned like inotify_event, so each header can be read in place through
        // the cast below.
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event with len 0 carries no entry name, so it adds nothing to the list.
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

// The stem is cut to at most 25 bytes without splitting a UTF-8 character, then six digits are
// appended. Thirty 'b's keep 25. Twenty-five 'a's fit whole.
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
        // Each case gets a fresh home, so numbering starts again at 000001.
        ScratchHome home;
        auto base = New<FolderItem>(home.Config() + "/" + c.base);
        ShadowFiler filer(base);
        EXPECT_EQ(filer.RefStatus(), ShadowFiler::kShadowReady) << c.base;
        EXPECT_TRUE(filer.RefShadowAvail());
        auto shadow = filer.RefShadowFile();
        ASSERT_TRUE(shadow);
        EXPECT_EQ(shadow->Name(), c.shadow);
        // When the temporary-items folder is usable, the shadow is made there rather than beside
        // the base.
        EXPECT_EQ(shadow->Parent()->NativePath(), home.TemporaryItems());
        // Claimed, for the caller to write: it exists, empty and private.
        EXPECT_TRUE(shadow->Exists());
        EXPECT_EQ(ScratchHome::Read(shadow->NativePath()), "");
        EXPECT_EQ(shadow->Permissions(), 0600);
        EXPECT_EQ(filer.VersionInfo(), "2011-11-25,1");
    }
}

// Numbers 000001, 000003 and 000004 are claimed by live saves. 000002, 000005 and the hidden
// .prefs000007 beside the base are unclaimed leftovers. Names that differ in digit count, suffix
// or stem are not shadows of prefs.
TEST(ShadowFiler, ShadowsOfSavesInProgressArePassedOverAndThoseOfEndedSavesRemoved) {
    ScratchHome home;
    // The folder already exists with mode 0700 before the filer runs.
    std::filesystem::create_directory(home.TemporaryItems());
    ::chmod(home.TemporaryItems().c_str(), 0700);
    const std::string temporary = home.TemporaryItems() + "/";
    // Saves in progress, in this process and in another one, hold theirs.
    std::vector<fw::Ref<fw::FileClaim>> held;
    for (const char* name : {"prefs000001", "prefs000003"}) {
        held.push_back(fw::FileClaim::Create(New<FolderItem>(temporary + name), 0600));
        ASSERT_TRUE(held.back());
        ScratchHome::Write(temporary + name, "being written");
    }
    // ready carries the child's one-byte answer after it tries to claim prefs000004. The parent
    // keeps release open, so the child holds its claim until the parent closes that end.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t other = ::fork();
    ASSERT_GE(other, 0);
    // The child answers 'n' if Create returned nothing. The catch swallows exceptions, so the
    // child always reaches _exit, which skips the exit handlers of the forked test process.
    if (other == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        char c = 'n';
        try {
            fw::Ref<fw::FileClaim> claim =
                fw::FileClaim::Create(New<FolderItem>(temporary + "prefs000004"), 0600);
            if (claim) c = 'y';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release[0], &c, 1);
        } catch (...) {
        }
        ::_exit(0);
    }
    // Only the child holds these ends now: a child that ends early ends the parent's read too.
    ::close(ready[1]);
    ::close(release[0]);
    char c = 0;
    pollfd answer{ready[0], POLLIN, 0};
    // The wait is bounded at 20000 ms, so a hung child fails the test instead of blocking it.
    ASSERT_EQ(::poll(&answer, 1, 20000), 1) << "the other save did not answer within 20 s";
    // A read of 0 bytes means the child closed its end without answering.
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the other save ended before it claimed its shadow";
    ASSERT_EQ(c, 'y') << "the other save could not claim its shadow";
    // Saves ended by a kill left theirs, written or not, in either place.
    ScratchHome::Write(temporary + "prefs000002", "00half");
    ScratchHome::Write(temporary + "prefs000005", "");
    ScratchHome::Write(home.Config() + "/.prefs000007", "00half");
    // Not this base's shadows.
    const std::vector<std::string> others = {"prefs00006", "prefs0000006", "prefs000006~", "other000006"};
    for (auto& name : others) ScratchHome::Write(temporary + name, "keep");
    // A folder and a symlink with shadow-shaped names are not regular files and stay in place.
    std::filesystem::create_directory(temporary + "prefs000008");
    ::symlink("prefs000002", (temporary + "prefs000009").c_str());

    ShadowFiler filer(New<FolderItem>(home.Config() + "/prefs"));
    // 000002 is the lowest number no live save holds, so the leftover under that name gives way to
    // this filer's shadow.
    EXPECT_EQ(filer.RefShadowFile()->Name(), "prefs000002");
    std::vector<std::string> expected = {"prefs000001", "prefs000002", "prefs000003",
                                         "prefs000004", "prefs000008", "prefs000009"};
    expected.insert(expected.end(), others.begin(), others.end());
    std::sort(expected.begin(), expected.end());
    // The leftover 000005 is gone, and the held shadows are untouched. 000002 remains as this
    // filer's own claimed shadow.
    EXPECT_EQ(ScratchHome::Names(home.TemporaryItems()), expected);
    // The hidden leftover beside the base was removed. The base itself was never written, so it is
    // absent.
    EXPECT_EQ(ScratchHome::Names(home.Config()), std::vector<std::string>{".hisomori-temporary-items"});
    EXPECT_EQ(ScratchHome::Read(temporary + "prefs000001"), "being written");

    // A save that ends lets its shadow go; the next save clears it.
    held.clear();
    // Written so that CleanUp has content to put in place of the base.
    ScratchHome::Write(filer.RefShadowFile()->NativePath(), "new");
    filer.CleanUp();
    ::close(release[1]);
    ::waitpid(other, nullptr, 0);
    ShadowFiler next(New<FolderItem>(home.Config() + "/prefs"));
    // With every claim released, 000001 is the lowest free number again. The scan removes 000003
    // and 000004 as ended saves.
    EXPECT_EQ(next.RefShadowFile()->Name(), "prefs000001");
    // Abort removes next's own shadow, so only entries that are not shadows remain.
    next.Abort();
    expected = others;
    expected.insert(expected.end(), {"prefs000008", "prefs000009"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ScratchHome::Names(home.TemporaryItems()), expected);
    ::close(ready[0]);
}

// Two filers made before either writes claim distinct numbers. Each CleanUp puts its own content
// in place, so the later one wins, and both shadows end up removed.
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

TEST(ShadowFiler, WithoutATemporaryFolderTheShadowLiesBesideTheBaseAndWithoutThatTooTheBaseIsHanded) {
    ScratchHome home;
    std::filesystem::create_directory(home.Config() + "/folder");
    ShadowFiler onFolder(New<FolderItem>(home.Config() + "/folder"));
    // A base that is a folder gets no shadow at all.
    EXPECT_EQ(onFolder.RefStatus(), ShadowFiler::kBaseIsFolder);
    EXPECT_FALSE(onFolder.RefShadowFile());
    EXPECT_FALSE(onFolder.RefShadowAvail());

    // Something that is not our private folder holds the temporary-items name.
    ScratchHome::Write(home.TemporaryItems(), "not a folder");
    auto base = New<FolderItem>(home.Config() + "/prefs");
    ScratchHome::Write(base->NativePath(), "old");
    ShadowFiler beside(base);
    // With the temporary-items name held by a plain file, the shadow is made beside the base. It
    // is hidden with a leading dot and follows the same stem-and-digits rule.
    EXPECT_EQ(beside.RefStatus(), ShadowFiler::kShadowBesideBase);
    ASSERT_TRUE(beside.RefShadowAvail());
    EXPECT_EQ(beside.RefShadowFile()->NativePath(), home.Config() + "/.prefs000001");
    EXPECT_EQ(beside.RefFallbackReason(),
              "the temporary-items folder cannot be used: " + home.TemporaryItems() + " is not a folder");
    ScratchHome::Write(beside.RefShadowFile()->NativePath(), "new");
    beside.CleanUp();
    EXPECT_EQ(ScratchHome::Read(base->NativePath()), "new");
    // CleanUp leaves no shadow beside the base, and it does not touch the file holding the
    // temporary-items name.
    EXPECT_EQ(ScratchHome::Names(home.Config()),
              (std::vector<std::string>{".hisomori-temporary-items", "folder", "prefs"}));
    EXPECT_EQ(ScratchHome::Read(home.TemporaryItems()), "not a folder");

    // Nor can a file be made beside it.
    NormalUser user;
    // This check needs an unprivileged user, because root could still create files in a 0555
    // folder. Without such a user the check is skipped.
    if (user.Available()) {
        user.Own(home);
        ::chmod(home.Config().c_str(), 0555);
        // The lambda reports each mismatch as text and returns an empty string when every check
        // holds, so one EXPECT_EQ covers them all.
        EXPECT_EQ(user.Run([&] {
            ShadowFiler inPlace(base);
            std::string wrong;
            if (inPlace.RefStatus() != ShadowFiler::kNoTemporaryFolder)
                wrong += "status " + std::to_string(inPlace.RefStatus()) + "; ";
            // With nowhere to put a shadow, the filer hands back the base itself to be written in
            // place, and reports no shadow available.
            if (inPlace.RefShadowAvail() || inPlace.RefShadowFile() != base) wrong += "not the base; ";
            // The reason joins both failures: the temporary folder's first, then the beside
            // file's, ending with the system error text.
            std::string why = "the temporary-items folder cannot be used: " + home.TemporaryItems() +
                              " is not a folder; nor can a shadow file beside it: cannot create " +
                              home.Config() + "/.prefs000001: Permission denied";
            if (inPlace.RefFallbackReason() != why) wrong += inPlace.RefFallbackReason();
            return wrong;
        }),
                  "");
    }

    // A nil base is refused at construction with NilObjectException.
    EXPECT_THROW(ShadowFiler(nullptr), fw::NilObjectException);
}

TEST(ShadowFiler, AShadowThatCannotBePutInPlaceIsDeletedAndTheFailureThrown) {
    ScratchHome home;
    std::string basePath = home.Config() + "/prefs";
    ShadowFiler filer(New<FolderItem>(basePath));
    ScratchHome::Write(filer.RefShadowFile()->NativePath(), "new");
    // A folder that is not empty took the base's name meanwhile: neither exchange nor rename can go there.
    std::filesystem::create_directories(basePath + "/inside");
    // CleanUp must throw. Reaching ADD_FAILURE means it returned normally.
    try {
        filer.CleanUp();
        ADD_FAILURE() << "nothing thrown";
    } catch (const fw::IOException& e) {
        // The message names the base, the shadow's path and the system error text.
        EXPECT_EQ(std::string(e.what()), "cannot put the new content in the place of " + basePath +
                                             " (from " + home.TemporaryItems() +
                                             "/prefs000001): Is a directory");
    }
    // Even on failure CleanUp ends in kCleanedUp and deletes the shadow. The folder under the
    // base's name stays as it was.
    EXPECT_EQ(filer.RefStatus(), ShadowFiler::kCleanedUp);
    EXPECT_TRUE(ScratchHome::Names(home.TemporaryItems()).empty());
    EXPECT_TRUE(std::filesystem::is_directory(basePath + "/inside"));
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
        // Without a base nothing is written or chmod-ed, so baseMode -1 is never applied.
        if (c.baseExists) {
            ScratchHome::Write(basePath, "old");
            ::chmod(basePath.c_str(), static_cast<mode_t>(c.baseMode));
        }
        OpenShadowFiler filer(New<FolderItem>(basePath), c.refuseExchange);
        auto shadow = filer.RefShadowFile();
        ino_t shadowInode = 0;
        // An unwritten shadow stays empty. CleanUp then treats the save as having nothing: no
        // exchange is tried, and the base keeps "old" or stays absent.
        if (c.shadowWritten) {
            ScratchHome::Write(shadow->NativePath(), "new");
            shadowInode = ScratchHome::Inode(shadow->NativePath());
        }
        // The old base is replaced in one step: at no moment is there no file under its name.
        DeletionWatch watch(home.Config());
        // The watch must be open, or an empty deletion list would prove nothing.
        ASSERT_TRUE(watch.Watching());
        filer.CleanUp();
        EXPECT_EQ(watch.Deleted(), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(filer.RefStatus(), ShadowFiler::kCleanedUp) << c.what;
        EXPECT_EQ(ScratchHome::Read(basePath), c.base) << c.what;
        EXPECT_EQ(filer.exchanges, c.exchanges) << c.what;
        // Permissions gives -1 for an absent file. The move without a base gives the base the
        // shadow's 0600. The exchange and the refused-exchange rename both keep the old base's
        // mode.
        EXPECT_EQ(New<FolderItem>(basePath)->Permissions(), c.modeAfter) << c.what;
        if (c.shadowWritten) {
            // The base has the written shadow's inode, so the file itself was moved or exchanged,
            // not its bytes copied.
            EXPECT_EQ(ScratchHome::Inode(basePath), shadowInode) << c.what << ": not a copy";
        }
        EXPECT_TRUE(ScratchHome::Names(home.TemporaryItems()).empty()) << c.what << ": no shadow remains";
        std::vector<std::string> names{".hisomori-temporary-items"};
        if (c.base) names.push_back("prefs");
        EXPECT_EQ(ScratchHome::Names(home.Config()), names) << c.what;
        // Once cleaned up, the filer hands out no shadow.
        EXPECT_FALSE(filer.RefShadowFile());
        EXPECT_FALSE(filer.RefShadowAvail());

        // A spent object touches nothing more.
        filer.Abort();
        // Abort still sets its status, but it changes neither the base nor its content.
        EXPECT_EQ(filer.RefStatus(), ShadowFiler::kAborted);
        EXPECT_EQ(ScratchHome::Read(basePath), c.base) << c.what;
    }
}

// Abort deletes the written shadow and keeps the base's old content. The later CleanUp only
// changes the status.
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
    // The volume and folder numbers are read before CleanUp, to compare with the block's header
    // fields.
    int32_t vRefNum = base->MacVRefNum(), dirID = base->MacDirID();
    filer.CleanUp();
    ASSERT_EQ(filer.exchanges, 1);
    const fw::MemoryBlock& spec = filer.BaseSpec();
    // Layout: a 2-byte volume number at 0, a 4-byte folder id at 2, a length byte at 6 and a
    // 63-byte name field from 7. That is 2+4+1+63 = 70.
    EXPECT_EQ(spec.Size(), 70);
    EXPECT_EQ(spec.Int16Value(0), vRefNum);
    EXPECT_EQ(spec.Int32Value(2), dirID);
    // The 70-byte Shift_JIS name is cut to 63 bytes. Thirty-one whole two-byte characters make 62,
    // and the 63rd byte is the first half of the 32nd.
    EXPECT_EQ(spec.Byte(6), 63);
    std::string expected;
    for (int i = 0; i < 31; ++i) expected += "\x90\xDD";
    expected += "\x90";  // the cut splits the last character
    EXPECT_EQ(spec.StringValue(7, 63), expected);
    // The exchange still found the file: one name in the folder cuts to those bytes.
    EXPECT_EQ(ScratchHome::Read(basePath), "new");
}

namespace {

// Runs an action right after its own exchange, before CleanUp goes on.
class ExchangeHookFiler : public ShadowFiler {
public:
    // Runs a callback after the real exchange returns, so a test can act between the exchange and
    // the rest of CleanUp.
    ExchangeHookFiler(const fw::Ref<FolderItem>& base, std::function<void()> afterExchange)
        : ShadowFiler(base), afterExchange_(std::move(afterExchange)) {}

protected:
    bool TbExchangeFiles(const fw::Ref<FolderItem>& first, const fw::Ref<FolderItem>& second) override {
        // The real result is kept and returned unchanged, so the hook changes only the timing.
        bool exchanged = ShadowFiler::TbExchangeFiles(first, second);
        if (afterExchange_) afterExchange_();
        return exchanged;
    }

private:
    std::function<void()> afterExchange_;
};

}  // namespace

// Two saves that put their shadows in place at one moment: the second exchange hands the first save's new
// content, still held by the first save, to the second save's shadow name. Only the first save's clearing
// after it lets go can remove it.
TEST(ShadowFiler, TheContentAnotherSaveStillHeldIsClearedOnceThatSaveLetsItGo) {
    ScratchHome home;
    std::string basePath = home.Config() + "/prefs";
    ScratchHome::Write(basePath, "old");
    // second is made first, so it claims prefs000001 and first gets prefs000002.
    ShadowFiler second(New<FolderItem>(basePath));
    // The hook fires inside first's CleanUp, right after its exchange. At that point the base
    // holds "first" and first's shadow name holds "old". second then writes and finishes its whole
    // CleanUp.
    ExchangeHookFiler first(New<FolderItem>(basePath), [&] {
        ScratchHome::Write(second.RefShadowFile()->NativePath(), "second");
        second.CleanUp();
    });
    ASSERT_EQ(first.RefShadowFile()->Name(), "prefs000002");
    ScratchHome::Write(first.RefShadowFile()->NativePath(), "first");
    first.CleanUp();
    EXPECT_EQ(ScratchHome::Read(basePath), "second");
    // The temporary folder ends empty. That includes the first save's content, which second's
    // exchange moved under prefs000001.
    EXPECT_EQ(ScratchHome::Names(home.TemporaryItems()), std::vector<std::string>{});
}
