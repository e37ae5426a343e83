// The user's standard folders after the XDG base directory rules.
#include "framework/SpecialFolder.h"

#include <cstdlib>

#include "framework/UserFolders.h"

namespace fw {

// A relative or empty XDG_CONFIG_HOME is ignored and the home folder is used instead; only a value
// starting with '/' counts.
Ref<FolderItem> SpecialFolder::Preferences(std::string* why) {
    std::string path;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        path = config;
    } else {
        std::string home = HomeFolder();
        if (home.empty()) {
            if (why) *why = "no home folder is known for the settings folder";
            return nullptr;
        }
        path = home + "/.config";
    }
    // If the folder cannot be made, nil is returned and the reason in why comes from MakeFolders.
    if (!MakeFolders(path, why)) return nullptr;
    return New<FolderItem>(path);
}

}  // namespace fw
