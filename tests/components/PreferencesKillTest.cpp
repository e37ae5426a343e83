// Reliability: a process saving settings is killed at random moments, and two processes save at once; the
// file must always hold one whole content.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "components/ApplPreferences.h"
#include "components/helpers/KillTestPayload.h"
#include "framework/FileClaim.h"
#include "support/NormalUser.h"
#include "support/ScratchHome.h"

namespace {

constexpr int kKills = 300;

std::string HelperPath() {
    char self[PATH_MAX] = {};
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + "prefs_save_loop";
}

// The helper's output, read line by line.
class Lines {
public:
    // A helper that says nothing for this long has stopped; well below the test's own time limit.
    static constexpr int kSilenceMs = 20000;

    explicit Lines(int fd) : fd_(fd) {}
    // The next line without its end; "" at the end of the output, or after kSilenceMs without one.
    std::string Next() {
        for (;;) {
            auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd ready{fd_, POLLIN, 0};
            int polled;
            while ((polled = ::poll(&ready, 1, kSilenceMs)) < 0 && errno == EINTR) {
            }
            if (polled == 0) {
                silent_ = true;
                return "";
            }
            char chunk[4096];
            ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) return "";
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    // Why the last "" came.
    std::string Ended() const {
        return silent_ ? "the helper said nothing for " + std::to_string(kSilenceMs / 1000) + " s"
                       : "the helper's output ended";
    }

private:
    int fd_;
    std::string buffer_;
    bool silent_ = false;
};

// Kills and reaps a child that a failed check left running.
class EndOnExit {
public:
    explicit EndOnExit(pid_t pid) : pid_(pid) {}
    ~EndOnExit() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    EndOnExit(const EndOnExit&) = delete;
    EndOnExit& operator=(const EndOnExit&) = delete;
    // True when the child ended on its own within the time.
    bool Within(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    pid_t pid_;
};

// Starts the helper that forks a saver for each "S n" line: toHelper[1] is its input, fromHelper[0] its
// output. The pid, or -1.
pid_t StartSaverHelper(const std::string& helper, int toHelper[2], int fromHelper[2]) {
    if (::pipe(toHelper) != 0) return -1;
    if (::pipe(fromHelper) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toHelper[0], STDIN_FILENO);
        ::dup2(fromHelper[1], STDOUT_FILENO);
        for (int fd : {toHelper[0], toHelper[1], fromHelper[0], fromHelper[1]}) ::close(fd);
        ::execl(helper.c_str(), helper.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(toHelper[0]);
    ::close(fromHelper[1]);
    return pid;
}

// True when the file's content is exactly the one written by some save of a saver: the tag, then the payload
// of the save number that it ends with.
bool OneWholeSave(const std::optional<std::string>& content) {
    if (!content) return false;
    size_t digits = content->size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>((*content)[digits - 1]))) --digits;
    if (digits == content->size() || content->size() - digits > 9) return false;
    return *content == "00" + KillTestPayload(std::stol(content->substr(digits)));
}

}  // namespace

TEST(PreferencesKill, EveryKillLeavesTheOldOrTheNewContent) {
    ScratchHome home;
    const std::string helper = HelperPath();
    ASSERT_EQ(::access(helper.c_str(), X_OK), 0) << helper;
    const std::string path = home.Config() + "/ひそもりの設定";

    ApplPreferences first("ひそもりの設定", "HsoK");
    first.SetData(KillTestPayload(0));
    first.Save();

    int toHelper[2], fromHelper[2];
    pid_t zygote = StartSaverHelper(helper, toHelper, fromHelper);
    ASSERT_GT(zygote, 0);
    EndOnExit zygoteEnds(zygote);
    Lines lines(fromHelper[0]);

    std::mt19937 random(20111204);
    long lastBegun = 0, lastDone = 0;
    int survived = 0, made = 0, interrupted = 0;
    for (; made < kKills; ++made) {
        std::string command = "S " + std::to_string(lastBegun + 1) + "\n";
        ASSERT_EQ(::write(toHelper[1], command.data(), command.size()), static_cast<ssize_t>(command.size()));
        // The saver's first report may come before the helper names it.
        std::vector<std::string> seen;
        std::string line;
        while ((line = lines.Next()).rfind("P ", 0) != 0) {
            ASSERT_FALSE(line.empty()) << "waiting for the saver of kill " << made << ": " << lines.Ended();
            seen.push_back(line);
        }
        pid_t saver = static_cast<pid_t>(std::stol(line.substr(2)));
        // Kill a random moment after the saver is in its loop.
        if (seen.empty()) {
            seen.push_back(lines.Next());
            ASSERT_FALSE(seen.back().empty())
                << "waiting for the first save of kill " << made << ": " << lines.Ended();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(saver, SIGKILL);
        while ((line = lines.Next()) != "E") {
            ASSERT_FALSE(line.empty())
                << "waiting for the end of the saver of kill " << made << ": " << lines.Ended();
            ASSERT_NE(line, "F") << "the saver of kill " << made << " ended on its own";
            seen.push_back(line);
        }
        for (auto& l : seen) {
            if (l.size() > 2) (l[0] == 'B' ? lastBegun : lastDone) = std::stol(l.substr(2));
        }
        if (lastDone < lastBegun) ++interrupted;
        auto content = ScratchHome::Read(path);
        bool whole =
            content == "00" + KillTestPayload(lastDone) || content == "00" + KillTestPayload(lastBegun);
        if (whole) ++survived;
        EXPECT_TRUE(whole) << "after kill " << made << " (save " << lastDone << " done, " << lastBegun
                           << " begun): " << content.value_or("<no file>");
        // The interrupted save may have finished all but its report; the next one starts from what is there.
        if (content == "00" + KillTestPayload(lastBegun)) lastDone = lastBegun;
    }
    ::close(toHelper[1]);
    EXPECT_TRUE(zygoteEnds.Within(std::chrono::seconds(10))) << "the helper did not end once its input did";
    ::close(fromHelper[0]);

    // The file is still the store's own: the next run finds it under its name.
    ApplPreferences next("ひそもりの設定", "HsoK");
    next.Restore();
    EXPECT_EQ("00" + next.GetData(), ScratchHome::Read(path));
    EXPECT_FALSE(std::filesystem::exists(path + "_1"));

    size_t leftovers = ScratchHome::Names(home.TemporaryItems()).size();
    // A run that changes nothing writes nothing, yet clears what the last kill left.
    next.Save();
    EXPECT_EQ(ScratchHome::Names(home.TemporaryItems()), std::vector<std::string>{})
        << "after a run without changes";
    std::cout << "kills survived: " << survived << " / " << made << "; saves interrupted: " << interrupted
              << "; shadow files left behind: " << leftovers << " (of " << lastBegun << " saves begun)\n";
    RecordProperty("kills_survived", survived);
    RecordProperty("kills_made", made);
    RecordProperty("shadow_files_left", static_cast<int>(leftovers));
    EXPECT_EQ(survived, kKills);
    // Each save clears what the saves killed before it left: at most the last one's shadow remains.
    EXPECT_LE(leftovers, 1u);
}

// A saver whose save fails ends on its own, which the kill test fails on; ended by a signal instead, it would
// pass for killed, and a save that always failed would make a kill test that always passed.
TEST(PreferencesKill, ASaverWhoseSaveFailsIsNotTakenForAKilledOne) {
    ScratchHome home;
    const std::string helper = HelperPath();
    ASSERT_EQ(::access(helper.c_str(), X_OK), 0) << helper;
    // A preferences folder that cannot be made: every save throws.
    const std::string plain = home.Root() + "/plain";
    ScratchHome::Write(plain, "not a folder");
    ::setenv("XDG_CONFIG_HOME", plain.c_str(), 1);
    int toHelper[2], fromHelper[2];
    pid_t zygote = StartSaverHelper(helper, toHelper, fromHelper);
    ASSERT_GT(zygote, 0);
    EndOnExit zygoteEnds(zygote);
    Lines lines(fromHelper[0]);
    ASSERT_EQ(::write(toHelper[1], "S 1\n", 4), 4);
    // The saver's report may come before the helper names it.
    std::vector<std::string> seen;
    std::string line;
    while ((line = lines.Next()) != "E" && line != "F") {
        ASSERT_FALSE(line.empty()) << "waiting for the saver's end: " << lines.Ended();
        seen.push_back(line.substr(0, 1));
    }
    EXPECT_EQ(line, "F") << "the saver whose save failed was reported as killed";
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"B", "P"})) << "begun, never done";
    ::close(toHelper[1]);
    EXPECT_TRUE(zygoteEnds.Within(std::chrono::seconds(10)));
    ::close(fromHelper[0]);
}

TEST(PreferencesConcurrentSave, TwoSavingProcessesNeverLeaveAnEmptyOrMixedFile) {
    ScratchHome home;
    const std::string helper = HelperPath();
    ASSERT_EQ(::access(helper.c_str(), X_OK), 0) << helper;
    const std::string path = home.Config() + "/ひそもりの設定";
    ApplPreferences first("ひそもりの設定", "HsoK");
    first.SetData(KillTestPayload(0));
    first.Save();

    // Two copies of the game quitting at the same moment, many times over; their save numbers never meet.
    constexpr int kSavesEach = 1500;
    const long starts[] = {1000000, 2000000};
    std::vector<pid_t> savers;
    for (long from : starts) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string a = std::to_string(from), b = std::to_string(kSavesEach);
            ::execl(helper.c_str(), helper.c_str(), a.c_str(), b.c_str(), nullptr);
            ::_exit(127);
        }
        savers.push_back(pid);
    }

    // Read the file for as long as they save, within a bound.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int reads = 0, broken = 0;
    std::string firstBroken;
    std::vector<int> statuses(savers.size(), -1);
    size_t running = savers.size();
    while (running > 0 && std::chrono::steady_clock::now() < deadline) {
        auto content = ScratchHome::Read(path);
        ++reads;
        if (!OneWholeSave(content)) {
            if (broken++ == 0)
                firstBroken = content ? "\"" + *content + "\" (" + std::to_string(content->size()) + " bytes)"
                                      : "<no file>";
        }
        for (size_t i = 0; i < savers.size(); ++i) {
            if (statuses[i] != -1) continue;
            int status = 0;
            if (::waitpid(savers[i], &status, WNOHANG) == savers[i]) {
                statuses[i] = status;
                --running;
            }
        }
    }
    for (size_t i = 0; i < savers.size(); ++i) {
        if (statuses[i] != -1) continue;
        ::kill(savers[i], SIGKILL);
        ::waitpid(savers[i], nullptr, 0);
        ADD_FAILURE() << "saver " << i << " did not finish its saves in time";
    }
    for (int status : statuses) {
        if (status == -1) continue;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    std::cout << "reads: " << reads << ", not one whole save: " << broken << "\n";
    EXPECT_EQ(broken, 0) << "first: " << firstBroken;
    auto last = ScratchHome::Read(path);
    EXPECT_TRUE(last == "00" + KillTestPayload(starts[0] + kSavesEach - 1) ||
                last == "00" + KillTestPayload(starts[1] + kSavesEach - 1))
        << last.value_or("<no file>");
    // Both found the file as the store's own every time, and every shadow went into place or away.
    EXPECT_FALSE(std::filesystem::exists(path + "_1"));
    EXPECT_EQ(ScratchHome::Names(home.TemporaryItems()), std::vector<std::string>{});
}

namespace {

std::string StracePath() {
    for (const char* path : {"/usr/bin/strace", "/bin/strace"})
        if (::access(path, X_OK) == 0) return path;
    return {};
}

// The first child of a process; 0 when it has none (yet).
pid_t ChildOf(pid_t parent) {
    std::string file = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
    auto text = ScratchHome::Read(file);
    return text && !text->empty() ? static_cast<pid_t>(std::stol(*text)) : 0;
}

}  // namespace

// Where no new file can be made the file is written over in place. The save is held by strace inside one
// system call on the file, before or after it acts, and killed there: the file must still hold the old or
// the new settings whole at its start.
TEST(PreferencesKill, AKillInsideAnInPlaceWriteLeavesTheOldOrTheNewContentWhole) {
    const std::string strace = StracePath();
    if (strace.empty()) GTEST_SKIP() << "strace is not installed";
    NormalUser user;
    if (!user.Available()) GTEST_SKIP() << "no user here whom file modes bind";
    ScratchHome home;
    ASSERT_EQ(::access(HelperPath().c_str(), X_OK), 0) << HelperPath();
    std::string why;
    const std::string helper = user.Uid() == ::geteuid() ? HelperPath() : user.Stage(HelperPath(), why);
    ASSERT_FALSE(helper.empty()) << why;
    const std::string path = home.Config() + "/ひそもりの設定";
    const std::string oldContent = "00" + KillTestPayload(95), newContent = "00" + KillTestPayload(1);
    {
        ApplPreferences first("ひそもりの設定", "HsoK");
        first.SetData(KillTestPayload(95));
        first.Save();
    }
    std::filesystem::remove(home.TemporaryItems());
    user.Own(home);
    ::chmod(home.Config().c_str(), 0555);

    // Every system call of the write in place on the file, held before or after it acts: the open before
    // anything is written, the one write over the old bytes, the cut to length.
    struct Case {
        const char* call;
        const char* when;
    } cases[] = {{"openat", "delay_exit"},
                 {"pwrite64", "delay_enter"},
                 {"pwrite64", "delay_exit"},
                 {"ftruncate", "delay_enter"},
                 {"ftruncate", "delay_exit"}};
    for (auto& c : cases) {
        const std::string row = std::string(c.call) + " " + c.when;
        ScratchHome::Write(path, oldContent);
        const std::string log = home.Root() + "/strace-" + c.call + "-" + c.when;
        std::vector<std::string> args = {strace,
                                         "-o",
                                         log,
                                         "-P",
                                         path,
                                         "-e",
                                         std::string("trace=") + c.call,
                                         "-e",
                                         std::string("inject=") + c.call + ":" + c.when + "=60s"};
        if (::geteuid() == 0) args.insert(args.end(), {"-u", "nobody"});
        args.insert(args.end(), {helper, "1", "1"});
        pid_t tracer = ::fork();
        ASSERT_GE(tracer, 0);
        if (tracer == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Wait, within a bound, until the save sits inside the call, or has ended without making it.
        bool inside = false, ended = false;
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!inside && !ended && std::chrono::steady_clock::now() < deadline) {
            inside = ScratchHome::Read(log).value_or("").find(std::string(c.call) + "(") != std::string::npos;
            ended = !inside && ::waitpid(tracer, &status, WNOHANG) == tracer;
            if (!inside && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (inside) {
            pid_t saver = ChildOf(tracer);
            ASSERT_GT(saver, 0) << row;
            ::kill(saver, SIGKILL);
            // strace holds the dying saver until its delay ends; without strace it ends at once.
            ::kill(tracer, SIGKILL);
            ::waitpid(tracer, &status, 0);
            ended = true;
            auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (
                ::kill(saver, 0) == 0 &&
                ScratchHome::Read("/proc/" + std::to_string(saver) + "/stat").value_or(") Z").find(") Z") ==
                    std::string::npos) {
                if (std::chrono::steady_clock::now() > stop) {
                    ADD_FAILURE() << row << ": the saver outlived SIGKILL";
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (!ended) {
            ::kill(tracer, SIGKILL);
            ::waitpid(tracer, &status, 0);
        }
        ASSERT_TRUE(inside || ended) << row << ": the save neither reached the call nor ended within 20 s";
        // A row whose call the save never makes tests no kill.
        EXPECT_TRUE(inside) << row << ": the save ended without making the call (strace log: "
                            << ScratchHome::Read(log).value_or("none") << ")";
        auto content = ScratchHome::Read(path).value_or("<no file>");
        bool whole =
            content == oldContent || content == newContent ||
            (content.size() == oldContent.size() && content.compare(0, newContent.size(), newContent) == 0 &&
             content.compare(newContent.size(), std::string::npos, oldContent, newContent.size()) == 0);
        EXPECT_TRUE(whole) << row << (inside ? ", killed inside the call" : ", never made") << ": \""
                           << content << "\" (" << content.size() << " bytes)";
        std::cout << row << ": " << (inside ? "killed inside the call" : "the save never made it")
                  << "; the file holds "
                  << (content == oldContent   ? "the old content"
                      : content == newContent ? "the new content"
                      : whole                 ? "the new content over the old"
                                              : "neither")
                  << "\n";
    }
}

// A remover may take a freshly made shadow in the instant between its maker's open and lock. strace holds a
// saving process there; meanwhile the shadow is removed as abandoned and another save claims the name. The
// held save must see that its name leads elsewhere now and go on to the next name, leaving the other's alone.
TEST(PreferencesKill, AShadowTakenBetweenItsCreationAndItsLockIsGivenUp) {
    const std::string strace = StracePath();
    if (strace.empty()) GTEST_SKIP() << "strace is not installed";
    ScratchHome home;
    const std::string helper = HelperPath();
    ASSERT_EQ(::access(helper.c_str(), X_OK), 0) << helper;
    const std::string path = home.Config() + "/ひそもりの設定";
    {
        ApplPreferences first("ひそもりの設定", "HsoK");
        first.SetData(KillTestPayload(95));
        first.Save();
    }
    const std::string shadow = home.TemporaryItems() + "/ひそもりの設定000001";
    const std::string log = home.Root() + "/strace-flock";
    pid_t tracer = ::fork();
    ASSERT_GE(tracer, 0);
    if (tracer == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        // Only the first lock on the name: the maker's own.
        ::execl(strace.c_str(), strace.c_str(), "-o", log.c_str(), "-P", shadow.c_str(), "-e", "trace=flock",
                "-e", "inject=flock:delay_enter=5s:when=1", helper.c_str(), "1", "1", nullptr);
        ::_exit(127);
    }
    EndOnExit tracerEnds(tracer);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ScratchHome::Read(log).value_or("").find("flock(") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(ScratchHome::Read(log).value_or("").find("flock("), std::string::npos)
        << "the save did not reach its lock within 20 s";
    ASSERT_TRUE(fw::FileClaim::RemoveAbandoned(fw::New<fw::FolderItem>(shadow)))
        << "the save took its lock before it could be removed";
    auto other = fw::FileClaim::Create(fw::New<fw::FolderItem>(shadow), 0600);
    ASSERT_TRUE(other);
    ScratchHome::Write(shadow, "another save's");
    ASSERT_TRUE(tracerEnds.Within(std::chrono::seconds(20))) << "the held save did not end within 20 s";
    EXPECT_EQ(ScratchHome::Read(path), "00" + KillTestPayload(1));
    EXPECT_EQ(ScratchHome::Read(shadow), "another save's");
    EXPECT_EQ(ScratchHome::Names(home.TemporaryItems()), std::vector<std::string>{"ひそもりの設定000001"});
}
