// Reading a whole text file as bytes.
#pragma once

#include <cstdint>
#include <string>

#include "framework/FolderItem.h"
#include "framework/Ref.h"

namespace fw {

class TextInputStream {
public:
    // The file opened for reading; throws IOException when it cannot be (missing, a folder, no permission)
    // and NilObjectException for a nil item.
    static Ref<TextInputStream> Open(const Ref<FolderItem>& file);

    TextInputStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~TextInputStream();
    TextInputStream(const TextInputStream&) = delete;
    TextInputStream& operator=(const TextInputStream&) = delete;

    // Everything from the current position to the end, byte for byte; IOException on a read failure.
    std::string ReadAll();
    // At most count bytes from the current position, fewer only at the end; IOException on a read failure.
    std::string Read(int64_t count);
    void Close();

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace fw
