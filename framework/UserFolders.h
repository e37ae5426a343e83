// Internal: the user's home folder and the making of private folders.
#pragma once

#include <string>

namespace fw {

// $HOME when it is absolute, else the password database's entry; "" when neither gives one.
std::string HomeFolder();
// Makes the missing folders of an absolute path with mode 0700; true when the path is a folder afterwards.
bool MakeFolders(const std::string& path);

}  // namespace fw
