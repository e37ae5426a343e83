// Cached pictures of the resources folder.
#include "framework/ResourcePicture.h"

#include "framework/FolderItem.h"

namespace fw {

Ref<Picture> ResourcePicture::Get() {
    if (!cache_) {
        Ref<FolderItem> folder = FolderItem::ResourcesFolder();
        // A folder that yields no item for the name is the nil-object failure of the access below.
        if (folder) cache_ = folder->Child(fileName_)->OpenAsPicture();
    }
    return cache_;
}

}  // namespace fw
