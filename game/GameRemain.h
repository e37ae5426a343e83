// The remaining-time gauge: a bar 2 pixels per second cut from the gauge picture.
#pragma once

#include <cstdint>

#include "components/OffscreenCanvas.h"
#include "framework/Picture.h"
#include "framework/Ref.h"

// The gauge picture: empty gauge in rows 0..7, full gauge in rows 8..15. Nil while it cannot be loaded.
fw::Ref<fw::Picture> RemainPict();

class GameRemain : public OffscreenCanvas {
public:
    void SetValue(int32_t seconds);

protected:
    void PaintOffscreen() override;
    void Initialize() override;

    int32_t ItsValue = 0;
};
