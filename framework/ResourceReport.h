// The report of a picture, sound or cursor of the resources that could not be loaded.
#pragma once

#include <string>

namespace fw {

class ResourceReport {
public:
    // Says on standard error, in one line, that the resource file of that name (relative to the resources
    // folder) could not be loaded and why, naming the folders that were searched: the resources folder, or
    // every candidate when there is none. Only the first failure of a file in a folder is reported, so a
    // loader that tries again at every tick stays quiet after it.
    static void CannotLoad(const std::string& name, const std::string& why);
};

}  // namespace fw
