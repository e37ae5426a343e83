// Internal: the user's home folder, the making of private folders and their syncing.
#pragma once

#include <string>

namespace fw {

// $HOME when it is absolute, else the password database's entry; "" when neither gives one.
std::string HomeFolder();
// Makes the missing folders of an absolute path with mode 0700; true when the path is a folder afterwards.
// Otherwise why, when given, receives the folder that failed and the system's reason.
bool MakeFolders(const std::string& path, std::string* why = nullptr);
// A rename only reaches the disk with its folder: fsyncs the folder, ignoring failure.
void SyncFolder(const std::string& folder);

}  // namespace fw
