// Text input from a file descriptor.
#include "framework/TextInputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "framework/IOException.h"

namespace fw {

Ref<TextInputStream> TextInputStream::Open(const Ref<FolderItem>& file) {
    const std::string& path = file->NativePath();
    // Non-blocking, so that a FIFO in the file's place cannot hang the caller.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw IOException("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    // Only regular files pass, so the non-blocking flag has no effect on the reads that follow;
    // the descriptor is closed before throwing.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IOException("cannot read " + path + ": not a plain file");
    }
    return New<TextInputStream>(fd, path);
}

TextInputStream::~TextInputStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::string TextInputStream::ReadAll() {
    // INT64_MAX as the count reads until end of file.
    return Read(INT64_MAX);
}

std::string TextInputStream::Read(int64_t count) {
    if (fd_ < 0) throw IOException("cannot read " + path_ + ": the stream is closed");
    std::string out;
    char buffer[65536];
    // Reads in pieces of at most 64 KiB and never more than is still wanted, so the result never
    // exceeds count; a count of zero or less returns empty.
    while (static_cast<int64_t>(out.size()) < count) {
        size_t want = static_cast<size_t>(
            std::min<int64_t>(count - static_cast<int64_t>(out.size()), static_cast<int64_t>(sizeof buffer)));
        ssize_t n = ::read(fd_, buffer, want);
        // End of file returns what was read, possibly fewer than count bytes.
        if (n == 0) break;
        if (n < 0) {
            // A signal interruption retries the same read; other errors throw with the system's
            // reason, and what was read is discarded.
            if (errno == EINTR) continue;
            throw IOException("cannot read " + path_ + ": " + std::strerror(errno));
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

void TextInputStream::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Marking it closed keeps a second Close or the destructor from closing the descriptor again,
    // and makes Read throw.
    fd_ = -1;
}

}  // namespace fw
