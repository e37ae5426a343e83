// Files and folders by path.
#include "framework/FolderItem.h"

#include <sys/stat.h>

#include "framework/Picture.h"
#include "framework/Platform.h"
#include "framework/Sound.h"

namespace fw {

FolderItem::FolderItem(std::string path) : path_(std::move(path)) {
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
}

Ref<FolderItem> FolderItem::Child(const std::string& name) const {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return nullptr;
    return New<FolderItem>(path_ == "/" ? "/" + name : path_ + "/" + name);
}

Ref<FolderItem> FolderItem::Parent() const {
    auto slash = path_.rfind('/');
    if (slash == std::string::npos || path_ == "/") return nullptr;
    return New<FolderItem>(slash == 0 ? "/" : path_.substr(0, slash));
}

bool FolderItem::Exists() const {
    struct stat st {};
    return ::lstat(path_.c_str(), &st) == 0;
}

bool FolderItem::Directory() const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderItem::Name() const {
    auto slash = path_.rfind('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

Ref<Picture> FolderItem::OpenAsPicture() const { return Picture::Open(path_); }

Ref<Sound> FolderItem::OpenAsSound() const { return Sound::Open(path_); }

Ref<FolderItem> FolderItem::ResourcesFolder() {
    auto folder = New<FolderItem>(Platform::ResourcesPath());
    return folder->Directory() ? folder : nullptr;
}

}  // namespace fw
