// The stand-in for the File Manager's exchange of two files given by 70-byte file specifications.
#pragma once

#include <cstdint>

#include "framework/MemoryBlock.h"
#include "framework/Ref.h"

namespace fw {

// Results, with the File Manager's codes for the same failures.
enum FileManagerResult : int32_t {
    kNoErr = 0,
    kIoErr = -36,
    kFnfErr = -43,         // a name that is not in its folder, or names more than one file
    kParamErr = -50,       // a malformed block, or an exchange that the file system cannot do
    kDirNFErr = -120,      // a volume and folder ID that no folder item handed out, or that changed since
    kNotAFileErr = -1302,  // the name is a folder or something else that is not a plain file
    kDiffVolErr = -1303,   // the two files lie on different file systems
};

// Resolves each block (volume reference number at 0, directory ID at 2, name length at 6 and the name in the
// Mac Japanese encoding from 7) to a file in a folder whose numbers a FolderItem handed out, and swaps the
// two files in one step (renameat2 with RENAME_EXCHANGE): each name then holds the other's content, with the
// content's type and creator. A name cut to 63 bytes resolves when exactly one file of the folder cuts to it.
// 0 on success; a failure changes nothing. Nil blocks throw NilObjectException.
int32_t FSpExchangeFiles(const Ref<MemoryBlock>& first, const Ref<MemoryBlock>& second);

}  // namespace fw
