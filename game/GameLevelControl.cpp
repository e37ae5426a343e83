// The wind-level display and its picture strip.
#include "game/GameLevelControl.h"

#include "framework/ResourcePicture.h"

fw::Ref<fw::Picture> LevelPict() {
    static fw::ResourcePicture picture("LevelPict.png");
    return picture.Get();
}

void GameLevelControl::PaintOffscreen() {
    // No range check on the level: wrap like 32-bit arithmetic rather than overflow on absurd values.
    auto sourceY = static_cast<int32_t>(int64_t{15} * ItsValue);
    OffscreenGraphics->DrawPicture(LevelPict(), 0, 0, 30, 15, 0, sourceY, 30, 15);
}

void GameLevelControl::Initialize() {
    ItsValue = 0;
}

void GameLevelControl::SetValue(int32_t level) {
    // Every call redraws, even with the level already shown.
    ItsValue = level;
    PaintOffscreen();
    RefreshPicture(false);
}
