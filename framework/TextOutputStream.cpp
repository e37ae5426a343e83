// Text output to a file descriptor, flushed to the disk on close.
#include "framework/TextOutputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/IOException.h"

namespace fw {
namespace {

// Never through a link, never blocking on something that is not a file; a plain file or IOException.
int OpenPlainFile(const std::string& path, int flags, mode_t mode) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | flags, mode);
    if (fd < 0) throw IOException("cannot create " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IOException("cannot write " + path + ": not a plain file");
    }
    return fd;
}

}  // namespace

Ref<TextOutputStream> TextOutputStream::Create(const Ref<FolderItem>& file) {
    const std::string& path = file->NativePath();
    int fd = OpenPlainFile(path, 0, 0666);
    // Emptied only once it is known to be a plain file.
    if (::ftruncate(fd, 0) != 0) {
        int e = errno;
        ::close(fd);
        throw IOException("cannot empty " + path + ": " + std::strerror(e));
    }
    return New<TextOutputStream>(fd, path);
}

Ref<TextOutputStream> TextOutputStream::Overwrite(const Ref<FolderItem>& file) {
    const std::string& path = file->NativePath();
    return New<TextOutputStream>(OpenPlainFile(path, 0, 0600), path, true);
}

TextOutputStream::~TextOutputStream() {
    if (fd_ >= 0) ::close(fd_);
}

void TextOutputStream::Fail(const std::string& step, int error) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw IOException(step + " " + path_ + ": " + std::strerror(error));
}

void TextOutputStream::WriteAt(const std::string& bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n =
            ::pwrite(fd_, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot write", errno);
        }
        done += static_cast<size_t>(n);
    }
}

void TextOutputStream::Write(const std::string& text) {
    if (fd_ < 0) throw IOException("cannot write " + path_ + ": the stream is closed");
    if (overwrite_) {
        pending_ += text;
        return;
    }
    WriteAt(text, written_);
    written_ += static_cast<off_t>(text.size());
}

void TextOutputStream::Close() {
    if (fd_ < 0) return;
    if (overwrite_) {
        // Over the old bytes first, cut after: the file never holds less than one whole content.
        WriteAt(pending_, 0);
        if (::ftruncate(fd_, static_cast<off_t>(pending_.size())) != 0) Fail("cannot cut to length", errno);
    }
    if (::fsync(fd_) != 0) Fail("cannot bring to the disk", errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw IOException("cannot close " + path_ + ": " + std::strerror(errno));
}

}  // namespace fw
