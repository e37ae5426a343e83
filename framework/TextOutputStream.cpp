// Text output to a file descriptor, flushed to the disk on close.
#include "framework/TextOutputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/IOException.h"

namespace fw {

Ref<TextOutputStream> TextOutputStream::Create(const Ref<FolderItem>& file) {
    const std::string& path = file->NativePath();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) throw IOException("cannot create " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IOException("not a file: " + path);
    }
    // Emptied only once it is known to be a plain file.
    if (::ftruncate(fd, 0) != 0) {
        int e = errno;
        ::close(fd);
        throw IOException("cannot empty " + path + ": " + std::strerror(e));
    }
    return New<TextOutputStream>(fd);
}

TextOutputStream::~TextOutputStream() {
    if (fd_ >= 0) ::close(fd_);
}

void TextOutputStream::Write(const std::string& text) {
    if (fd_ < 0) throw IOException("stream is closed");
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IOException(std::string("write failed: ") + std::strerror(errno));
        }
        done += static_cast<size_t>(n);
    }
}

void TextOutputStream::Close() {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    bool synced = ::fsync(fd) == 0;
    int e = errno;
    bool closed = ::close(fd) == 0;
    if (!synced) throw IOException(std::string("flush failed: ") + std::strerror(e));
    if (!closed) throw IOException(std::string("close failed: ") + std::strerror(errno));
}

}  // namespace fw
