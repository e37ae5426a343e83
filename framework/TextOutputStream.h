// Writing a text file from its start.
#pragma once

#include <sys/types.h>

#include <string>

#include "framework/FolderItem.h"
#include "framework/Ref.h"

namespace fw {

class TextOutputStream {
public:
    // Makes the file, or empties the one that is there. Never writes through a symbolic link and never into
    // anything but a plain file: those, like a missing folder or no permission, throw IOException.
    static Ref<TextOutputStream> Create(const Ref<FolderItem>& file);
    // Opens the file to be written over where it is, without emptying it (made, mode 0600, when missing). The
    // bytes written are kept until Close, which puts them over the old bytes from the start in one write and
    // only then cuts the file to their length: a process ended at any moment leaves the old or the new
    // bytes whole at the file's start. The same refusals as Create.
    static Ref<TextOutputStream> Overwrite(const Ref<FolderItem>& file);

    TextOutputStream(int fd, std::string path, bool overwrite = false)
        : fd_(fd), path_(std::move(path)), overwrite_(overwrite) {}
    // A stream dropped without Close is closed without flushing to the disk (and, written over, unchanged).
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    // The bytes as they are; no line end is added. IOException on a write failure.
    void Write(const std::string& text);
    // Brings the content to the disk (fsync) before closing, so a file moved into place afterwards is whole.
    // Each failure throws IOException naming the file, the step and the system's reason.
    void Close();

private:
    void WriteAt(const std::string& bytes, off_t offset);
    [[noreturn]] void Fail(const std::string& step, int error);

    int fd_ = -1;
    std::string path_;
    bool overwrite_ = false;
    off_t written_ = 0;
    std::string pending_;  // written over the old bytes at Close
};

}  // namespace fw
