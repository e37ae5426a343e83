// One line on standard error for each resource file that cannot be loaded.
#include "framework/ResourceReport.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Platform.h"

namespace fw {

void ResourceReport::CannotLoad(const std::string& name, const std::string& why) {
    static std::mutex lock;
    static std::set<std::pair<std::string, std::string>> reported;
    // Keying on the folder as well as the name means the same file failing in another resources
    // folder is reported again.
    std::string folder = Platform::ResourcesPath();
    std::lock_guard<std::mutex> guard(lock);
    if (!reported.emplace(folder, name).second) return;
    std::string line = "Resource \"" + name + "\" could not be loaded: ";
    std::string searched;
    // The folder is looked up again: with none, the passed reason is replaced and every candidate
    // is listed, separated by commas.
    if (FolderItem::ResourcesFolder()) {
        line += why;
        searched = folder;
    } else {
        line += "no resources folder";
        for (const std::string& candidate : Platform::ResourcesCandidates())
            searched += (searched.empty() ? "" : ", ") + candidate;
    }
    line += " (searched " + searched + ")\n";
    std::fputs(line.c_str(), stderr);
    // The flush makes the line appear at once.
    std::fflush(stderr);
}

}  // namespace fw
