// Claims held by an open file lock (flock), which the system drops when the holding process ends.
#include "framework/FileClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "framework/IOException.h"

namespace fw {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the name still leads to the open file: nobody removed it between the open and the lock.
bool NameLeadsTo(const std::string& path, int fd) {
    struct stat named {};
    struct stat held {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 && SameFile(named, held);
}

}  // namespace

Ref<FileClaim> FileClaim::Create(const Ref<FolderItem>& file, int32_t permissions) {
    const std::string& path = file->NativePath();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return nullptr;
        throw IOException("cannot create " + path + ": " + std::strerror(errno));
    }
    // A remover may have taken the file in the moment before the lock: then the name is free again, and
    // the caller goes on to another, as for a name that was taken. Where the file system has no locks, no
    // remover can take the file either.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (!NameLeadsTo(path, fd)) {
        ::close(fd);
        return nullptr;
    }
    // Exactly these bits, whatever the umask took away.
    if (::fchmod(fd, static_cast<mode_t>(permissions & 0777)) != 0) {
        int e = errno;
        ::unlink(path.c_str());
        ::close(fd);
        throw IOException("cannot set the permissions of " + path + ": " + std::strerror(e));
    }
    return New<FileClaim>(fd);
}

bool FileClaim::RemoveAbandoned(const Ref<FolderItem>& file) {
    const std::string& path = file->NativePath();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A file that cannot be opened cannot be shown to be free, so it stays.
    if (fd < 0) return false;
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    // Only a holder of the lock removes a claimed name, so while this lock is held the name keeps leading to
    // this file.
    bool removed = locked == 0 && NameLeadsTo(path, fd) && file->Delete();
    ::close(fd);
    return removed;
}

FileClaim::~FileClaim() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace fw
