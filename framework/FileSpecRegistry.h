// Internal: the folders whose volume reference number and directory ID have been handed out, so that a file
// specification block can be resolved back to a path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fw {

class FileSpecRegistry {
public:
    static void Register(int16_t vRefNum, int32_t dirID, const std::string& folderPath);
    // The folder's path, only while that folder still has this volume number and ID.
    static std::optional<std::string> Lookup(int16_t vRefNum, int32_t dirID);

    // The numbers a folder's children report: the volume from st_dev folded to a negative 16-bit number,
    // as the Mac's are, and the folder's inode number cut to 32 bits.
    static int16_t VRefNumOf(uint64_t device);
    static int32_t DirIDOf(uint64_t inode);
};

}  // namespace fw
