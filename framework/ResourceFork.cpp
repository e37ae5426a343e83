// Numbered cursors in the resources folder.
#include "framework/ResourceFork.h"

#include <string>

#include "framework/FolderItem.h"
#include "framework/ResourceReport.h"

namespace fw {

Ref<MouseCursor> ResourceFork::getCursor(int32_t id) const {
    std::string name = "cursors/" + std::to_string(id) + ".png";
    // The report keeps this reason when no resources folder is found and Open is never called.
    std::string why = "no resources folder";
    Ref<MouseCursor> cursor;
    if (Ref<FolderItem> folder = FolderItem::ResourcesFolder())
        cursor = MouseCursor::Open(folder->NativePath() + "/" + name, &why);
    // Any nil cursor is reported, whether Open failed or the folder was missing.
    if (!cursor) ResourceReport::CannotLoad(name, why);
    return cursor;
}

}  // namespace fw
