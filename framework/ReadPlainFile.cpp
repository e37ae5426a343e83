// Plain files read whole, without blocking.
#include "framework/ReadPlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fw {
namespace {

std::optional<std::string> Fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return std::nullopt;
}

std::string ErrorText(int error) {
    return error == ENOENT ? "missing" : std::strerror(error);
}

}  // namespace

std::optional<std::string> ReadPlainFile(const std::string& path, std::string* why, int64_t maxBytes,
                                         struct stat* stamp) {
    // Without stamp the status lands in a local. It is zeroed first, and again after a failed
    // stat, so st_mode is 0 when no file was found.
    struct stat unused {};
    struct stat& st = stamp ? *stamp : unused;
    st = {};
    // Checked before the open too, so that a device is never even opened.
    if (::stat(path.c_str(), &st) != 0) {
        int e = errno;
        st = {};
        return Fail(why, ErrorText(e));
    }
    if (!S_ISREG(st.st_mode)) return Fail(why, "not a plain file");
    // O_NONBLOCK keeps the open from waiting if a FIFO took the path after the stat, and fstat
    // then checks the file that was actually opened.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail(why, ErrorText(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(why, "not a plain file");
    }
    // The text is built once for both size checks; the default limit gives "larger than 67108864
    // bytes".
    std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (st.st_size > maxBytes) {
        ::close(fd);
        return Fail(why, tooLarge);
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    // Reading goes on to end of file rather than stopping at st_size, since the file may grow
    // meanwhile. The check after each append refuses it once it passes maxBytes, and EINTR retries
    // the read.
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return Fail(why, ErrorText(e));
        }
        bytes.append(buffer, static_cast<size_t>(n));
        if (static_cast<int64_t>(bytes.size()) > maxBytes) {
            ::close(fd);
            return Fail(why, tooLarge);
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace fw
