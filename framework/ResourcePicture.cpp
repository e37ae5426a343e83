// Cached pictures of the resources folder.
#include "framework/ResourcePicture.h"

#include "framework/FolderItem.h"
#include "framework/ResourceReport.h"

namespace fw {

Ref<Picture> ResourcePicture::Get() {
    if (!cache_) {
        Ref<FolderItem> folder = FolderItem::ResourcesFolder();
        std::string why = "no resources folder";
        // A folder that yields no item for the name is the nil-object failure of the access below.
        if (folder) cache_ = folder->Child(fileName_)->OpenAsPicture(&why);
        if (!cache_) ResourceReport::CannotLoad(fileName_, why);
    }
    return cache_;
}

}  // namespace fw
