// The wind-level display: one 30 x 15 frame of the level picture strip.
#pragma once

#include <cstdint>

#include "components/OffscreenCanvas.h"
#include "framework/Picture.h"
#include "framework/Ref.h"

// Ten 30 x 15 frames stacked from the top, level k at y = 15 k. Nil while it cannot be loaded.
fw::Ref<fw::Picture> LevelPict();

class GameLevelControl : public OffscreenCanvas {
public:
    void SetValue(int32_t level);

protected:
    void PaintOffscreen() override;
    void Initialize() override;

    int32_t ItsValue = 0;
};
