// Numbered cursors in the resources folder.
#include "framework/ResourceFork.h"

#include <string>

#include "framework/Platform.h"

namespace fw {

Ref<MouseCursor> ResourceFork::getCursor(int32_t id) const {
    return MouseCursor::Open(Platform::ResourcesPath() + "/cursors/" + std::to_string(id) + ".png");
}

}  // namespace fw
