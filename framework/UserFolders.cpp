// The user's home folder and private folders.
#include "framework/UserFolders.h"

#include <fcntl.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fw {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

bool MakeFolders(const std::string& path, std::string* why) {
    auto failed = [why](const std::string& folder, int error) {
        if (why) *why = "cannot make the folder " + folder + ": " + std::strerror(error);
        return false;
    };
    if (path.empty() || path[0] != '/') return failed(path, EINVAL);
    // The search starts after the leading slash, so "/a/b" makes "/a", then "/a/b" (slash is
    // npos), then stops; a trailing slash only repeats the last folder.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        // EEXIST passes even when the existing entry is not a folder; an intermediate one then
        // fails the next mkdir, and the last is caught by the stat below.
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return failed(part, errno);
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return failed(path, errno);
    return S_ISDIR(st.st_mode) || failed(path, ENOTDIR);
}

void SyncFolder(const std::string& folder) {
    // O_DIRECTORY makes a path that is not a folder fail here, so nothing is synced.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace fw
