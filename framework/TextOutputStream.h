// Writing a text file from its start.
#pragma once

#include <string>

#include "framework/FolderItem.h"
#include "framework/Ref.h"

namespace fw {

class TextOutputStream {
public:
    // Makes the file, or empties the one that is there. Never writes through a symbolic link and never into
    // anything but a plain file: those, like a missing folder or no permission, throw IOException.
    static Ref<TextOutputStream> Create(const Ref<FolderItem>& file);

    explicit TextOutputStream(int fd) : fd_(fd) {}
    // A stream dropped without Close is closed without flushing to the disk.
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    // The bytes as they are; no line end is added. IOException on a write failure.
    void Write(const std::string& text);
    // Brings the content to the disk (fsync) before closing, so a file moved into place afterwards is whole.
    void Close();

private:
    int fd_ = -1;
};

}  // namespace fw
