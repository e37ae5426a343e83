// The wind-level display and its picture strip.
#include "game/GameLevelControl.h"

#include "framework/FolderItem.h"

fw::Ref<fw::Picture> LevelPict() {
    static fw::Ref<fw::Picture> cache;
    if (!cache) {
        // A failed load is not cached, so a picture that turns up later is still found.
        if (auto folder = fw::FolderItem::ResourcesFolder()) {
            if (auto file = folder->Child("LevelPict.png")) cache = file->OpenAsPicture();
        }
    }
    return cache;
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
