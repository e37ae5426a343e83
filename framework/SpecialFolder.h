// The user's standard folders.
#pragma once

#include <string>

#include "framework/FolderItem.h"
#include "framework/Ref.h"

namespace fw {

class SpecialFolder {
public:
    // $XDG_CONFIG_HOME when it is set and absolute, else ~/.config. A missing folder is made (mode 0700, as
    // the XDG rules ask); nil when it is not a folder and cannot be made one, and then why, when given,
    // receives the folder and the system's reason.
    static Ref<FolderItem> Preferences(std::string* why = nullptr);
};

}  // namespace fw
