// Internal: the Qt cursor behind a MouseCursor.
#pragma once

#include <QCursor>

#include "framework/MouseCursor.h"

namespace fw {

struct MouseCursor::Impl {
    QCursor cursor;
    int hotX = 0, hotY = 0, width = 0, height = 0;
};

}  // namespace fw
