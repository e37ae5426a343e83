// The user's standard folders.
#pragma once

#include "framework/FolderItem.h"
#include "framework/Ref.h"

namespace fw {

class SpecialFolder {
public:
    // $XDG_CONFIG_HOME when it is set and absolute, else ~/.config. A missing folder is made (mode 0700, as
    // the XDG rules ask); nil when it is not a folder and cannot be made one, so the first child lookup
    // raises NilObjectException.
    static Ref<FolderItem> Preferences();
};

}  // namespace fw
