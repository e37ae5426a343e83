// Resource files read through a memory of the failed ones, as they were when they failed.
#include "framework/ResourceFile.h"

#include <sys/stat.h>

#include <ctime>
#include <map>
#include <mutex>

#include "framework/ReadPlainFile.h"

namespace fw {
namespace {

// Longer than the coarsest file time stamps (FAT's two seconds).
constexpr time_t kSettleSeconds = 3;

// What a failed load left behind: the file's stat as it was read, and the reason to give again
// while the file stays as it was.
struct Failure {
    struct stat stamp;
    std::string why;
};

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Every field must match, times to the nanosecond, so any rewrite, replacement or resize makes the
// file be read again.
bool Unchanged(const struct stat& now, const struct stat& then) {
    return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
           SameTime(now.st_mtim, then.st_mtim) && SameTime(now.st_ctim, then.st_ctim);
}

std::mutex& FailuresLock() {
    static std::mutex m;
    return m;
}
std::map<std::string, Failure>& Failures() {
    static std::map<std::string, Failure> failures;
    return failures;
}

}  // namespace

bool ResourceFile::Load(const std::string& path, std::string* why, int64_t maxBytes, const Decoder& decode) {
    timespec started{};
    ::clock_gettime(CLOCK_REALTIME, &started);
    struct stat now {};
    // When stat fails, the memory is skipped and the read below reports its own reason.
    if (::stat(path.c_str(), &now) == 0) {
        std::lock_guard<std::mutex> guard(FailuresLock());
        auto it = Failures().find(path);
        if (it != Failures().end() && Unchanged(now, it->second.stamp)) {
            if (why) *why = it->second.why;
            return false;
        }
    }
    std::string reason;
    struct stat read {};
    std::optional<std::string> bytes = ReadPlainFile(path, &reason, maxBytes, &read);
    bool loaded = bytes && decode(*bytes, &reason);
    bytes.reset();
    // The file must have been modified more than kSettleSeconds before this load began: modified
    // at 100 and started at 104 gives 103 < 104, kept; started at 103 gives 103 < 103, not kept.
    bool settled = read.st_mtim.tv_sec + kSettleSeconds < started.tv_sec;
    {
        std::lock_guard<std::mutex> guard(FailuresLock());
        // A success, anything but a regular file, or a recent change clears the entry, so only a
        // settled regular file that failed is remembered.
        if (loaded || !S_ISREG(read.st_mode) || !settled)
            Failures().erase(path);
        else
            Failures()[path] = Failure{read, reason};
    }
    if (!loaded && why) *why = reason;
    return loaded;
}

}  // namespace fw
