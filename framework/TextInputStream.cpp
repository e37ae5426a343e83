// Text input from a file descriptor.
#include "framework/TextInputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/IOException.h"

namespace fw {

Ref<TextInputStream> TextInputStream::Open(const Ref<FolderItem>& file) {
    const std::string& path = file->NativePath();
    // Non-blocking, so that a FIFO in the file's place cannot hang the caller.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw IOException("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IOException("not a file: " + path);
    }
    return New<TextInputStream>(fd);
}

TextInputStream::~TextInputStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::string TextInputStream::ReadAll() {
    if (fd_ < 0) throw IOException("stream is closed");
    std::string out;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n == 0) return out;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IOException(std::string("read failed: ") + std::strerror(errno));
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

void TextInputStream::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace fw
