// The registry of handed-out folder numbers.
#include "framework/FileSpecRegistry.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <utility>

namespace fw {
namespace {

std::mutex& Lock() {
    static std::mutex m;
    return m;
}

std::map<std::pair<int16_t, int32_t>, std::string>& Folders() {
    static std::map<std::pair<int16_t, int32_t>, std::string> folders;
    return folders;
}

}  // namespace

int16_t FileSpecRegistry::VRefNumOf(uint64_t device) {
    // Folds the device number's four 16-bit quarters together with XOR, so every bit of the device
    // affects the low 16 bits that the modulo below mostly uses.
    uint64_t folded = device ^ (device >> 16) ^ (device >> 32) ^ (device >> 48);
    // folded % 32767 lies in 0..32766, so the result lies in -1..-32767 and is never 0 or
    // positive; 0 is left free for the "no folder" answer of FolderItem::MacVRefNum.
    return static_cast<int16_t>(-1 - static_cast<int32_t>(folded % 32767));
}

int32_t FileSpecRegistry::DirIDOf(uint64_t inode) {
    // Keeps only the low 32 bits, reinterpreted as signed: inode 2^32 + 5 gives 5, so two folders
    // on one volume can report the same ID.
    return static_cast<int32_t>(static_cast<uint32_t>(inode));
}

// Registering a pair again replaces its earlier path, so the newest folder seen with those numbers
// wins.
void FileSpecRegistry::Register(int16_t vRefNum, int32_t dirID, const std::string& folderPath) {
    std::lock_guard<std::mutex> guard(Lock());
    Folders()[{vRefNum, dirID}] = folderPath;
}

std::optional<std::string> FileSpecRegistry::Lookup(int16_t vRefNum, int32_t dirID) {
    std::string path;
    {
        std::lock_guard<std::mutex> guard(Lock());
        auto it = Folders().find({vRefNum, dirID});
        if (it == Folders().end()) return std::nullopt;
        path = it->second;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    // The path is stat'ed again, following links, and must still be a folder with the same
    // numbers; a folder removed or replaced at that path gives nullopt rather than the wrong
    // folder.
    if (VRefNumOf(st.st_dev) != vRefNum || DirIDOf(st.st_ino) != dirID) return std::nullopt;
    return path;
}

}  // namespace fw
