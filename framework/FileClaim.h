// A file made new and held while its maker lives, so that a file still being written can be told from one
// that a process left behind when it died.
#pragma once

#include <cstdint>

#include "framework/FolderItem.h"
#include "framework/Ref.h"

namespace fw {

class FileClaim {
public:
    // Makes the file a new, empty plain file with exactly these permission bits and holds it; nil when
    // anything holds the name already (a dangling link too), so of two callers claiming one name only one
    // gets the file. Any other failure throws IOException.
    static Ref<FileClaim> Create(const Ref<FolderItem>& file, int32_t permissions);
    // Removes a plain file that nobody holds: its claim ended with its process, or it never had one. False
    // when the file was left (held, or not to be opened).
    static bool RemoveAbandoned(const Ref<FolderItem>& file);

    explicit FileClaim(int fd) : fd_(fd) {}
    // Lets the file go; the file stays.
    ~FileClaim();
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

private:
    int fd_ = -1;
};

}  // namespace fw
