// A file or folder named by its path.
#pragma once

#include <memory>
#include <string>

#include "framework/Ref.h"

namespace fw {

class Picture;
class Sound;

class FolderItem : public std::enable_shared_from_this<FolderItem> {
public:
    explicit FolderItem(std::string path);

    const std::string& NativePath() const { return path_; }
    // The item of that name inside this folder; nil for a name that is not one plain name
    // (empty, ".", "..", or holding a slash), so a name can never lead out of the folder.
    Ref<FolderItem> Child(const std::string& name) const;
    Ref<FolderItem> Parent() const;
    bool Exists() const;
    bool Directory() const;
    std::string Name() const;

    // The picture or sound in this file; nil when there is none.
    Ref<Picture> OpenAsPicture() const;
    Ref<Sound> OpenAsSound() const;

    // The application's resources folder; nil when it is missing.
    static Ref<FolderItem> ResourcesFolder();

private:
    std::string path_;
};

}  // namespace fw
