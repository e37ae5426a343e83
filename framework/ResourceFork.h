// The application's resource file: numbered cursors stored as cursors/<id>.png in the resources folder.
#pragma once

#include <cstdint>

#include "framework/MouseCursor.h"
#include "framework/Ref.h"

namespace fw {

class ResourceFork {
public:
    // The cursor of that number; nil when it is missing or unreadable, which is reported once.
    Ref<MouseCursor> getCursor(int32_t id) const;
};

}  // namespace fw
