// Reading a whole file that must be a plain file, such as a picture, sound or cursor of the resources.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace fw {

// The whole content of the file at path. Only a plain file is read (a link to one is followed): anything else
// in its place, a FIFO or a device included, is refused before any read, and the file is opened without
// blocking, so nothing put there can hang the caller. A file longer than maxBytes is refused too. Nullopt on
// failure, with the reason in why when it is given: "missing", "not a plain file", "larger than N bytes" or
// the system's text for the error. When stamp is given, it receives the status of the file that was opened
// (or only looked at, when it could not be opened); its st_mode is 0 when there was no such file.
std::optional<std::string> ReadPlainFile(const std::string& path, std::string* why = nullptr,
                                         int64_t maxBytes = int64_t{64} * 1024 * 1024,
                                         struct stat* stamp = nullptr);

}  // namespace fw
