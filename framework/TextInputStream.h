// Reading a whole text file as bytes.
#pragma once

#include <string>

#include "framework/FolderItem.h"
#include "framework/Ref.h"

namespace fw {

class TextInputStream {
public:
    // The file opened for reading; throws IOException when it cannot be (missing, a folder, no permission)
    // and NilObjectException for a nil item.
    static Ref<TextInputStream> Open(const Ref<FolderItem>& file);

    explicit TextInputStream(int fd) : fd_(fd) {}
    ~TextInputStream();
    TextInputStream(const TextInputStream&) = delete;
    TextInputStream& operator=(const TextInputStream&) = delete;

    // Everything from the current position to the end, byte for byte; IOException on a read failure.
    std::string ReadAll();
    void Close();

private:
    int fd_ = -1;
};

}  // namespace fw
