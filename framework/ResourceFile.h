// Loading the files of the resources (pictures, sounds, cursors), where a file that failed stays failed until
// it changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace fw {

class ResourceFile {
public:
    // Takes the bytes; false, with the reason in why, when they hold nothing of use.
    using Decoder = std::function<bool(const std::string& bytes, std::string* why)>;

    // Reads the file as ReadPlainFile does and hands its bytes to decode; true when decode took them. A file
    // whose load failed is not read again while it is unchanged (same device, inode, size, modification and
    // change time): the reason given then is given again. A failure of a file changed only moments before
    // the read is not kept, as a change made right after the read could leave the same times behind.
    static bool Load(const std::string& path, std::string* why, int64_t maxBytes, const Decoder& decode);
};

}  // namespace fw
