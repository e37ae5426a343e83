// File exchange by renameat2, after resolving the file specification blocks.
#include "framework/FSpExchangeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

#include <cerrno>
#include <string>

#include "framework/Encodings.h"
#include "framework/FileSpecRegistry.h"
#include "framework/Text.h"
#include "framework/UserFolders.h"

namespace fw {
namespace {

// A block shorter than 70 bytes is malformed, and a name may be at most 63 bytes long.
constexpr int32_t kSpecSize = 70;
constexpr int32_t kMaxNameBytes = 63;

struct Resolved {
    int32_t result = kNoErr;
    std::string folder, name;
};

Resolved Resolve(const MemoryBlock& block) {
    Resolved r;
    // Byte 6 is the name's length, so a length over 63 also means a malformed block.
    if (block.Size() < kSpecSize || block.Byte(6) > kMaxNameBytes) {
        r.result = kParamErr;
        return r;
    }
    auto folder = FileSpecRegistry::Lookup(block.Int16Value(0), block.Int32Value(2));
    if (!folder) {
        r.result = kDirNFErr;
        return r;
    }
    std::string wanted = block.StringValue(7, block.Byte(6));
    DIR* dir = ::opendir(folder->c_str());
    if (!dir) {
        r.result = kDirNFErr;
        return r;
    }
    // Every entry is counted rather than stopping at the first, because two names that agree in
    // their first 63 converted bytes make the wanted name ambiguous, which is reported below as
    // kFnfErr.
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (LeftB(ConvertEncoding(name, Encodings::MacJapanese()), kMaxNameBytes) != wanted) continue;
        ++matches;
        r.name = name;
    }
    ::closedir(dir);
    r.folder = *folder;
    if (matches != 1) {
        r.result = kFnfErr;
        return r;
    }
    // lstat is used so that a symbolic link is reported as not a plain file instead of being
    // followed.
    struct stat st {};
    if (::lstat((r.folder + "/" + r.name).c_str(), &st) != 0)
        r.result = kFnfErr;
    else if (!S_ISREG(st.st_mode))
        r.result = kNotAFileErr;
    return r;
}

}  // namespace

int32_t FSpExchangeFiles(const Ref<MemoryBlock>& first, const Ref<MemoryBlock>& second) {
    // The second block is resolved only after the first succeeds, so the first block's error is
    // the one returned.
    Resolved a = Resolve(*first);
    if (a.result != kNoErr) return a.result;
    Resolved b = Resolve(*second);
    if (b.result != kNoErr) return b.result;
    std::string pathA = a.folder + "/" + a.name, pathB = b.folder + "/" + b.name;
    // The errno of a failed exchange is mapped to File Manager codes; nothing has moved in that
    // case.
    if (::renameat2(AT_FDCWD, pathA.c_str(), AT_FDCWD, pathB.c_str(), RENAME_EXCHANGE) != 0) {
        switch (errno) {
            case EXDEV:
                return kDiffVolErr;
            case ENOENT:
                return kFnfErr;
            case EINVAL:
            case ENOSYS:
            case ENOTSUP:
                return kParamErr;
            default:
                return kIoErr;
        }
    }
    // Each folder's entries are flushed, and a folder shared by both files is flushed once.
    SyncFolder(a.folder);
    if (b.folder != a.folder) SyncFolder(b.folder);
    return kNoErr;
}

}  // namespace fw
