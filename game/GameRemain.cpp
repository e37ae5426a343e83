// The remaining-time gauge and its picture.
#include "game/GameRemain.h"

#include "framework/ResourcePicture.h"

fw::Ref<fw::Picture> RemainPict() {
    static fw::ResourcePicture picture("RemainPict.png");
    return picture.Get();
}

void GameRemain::PaintOffscreen() {
    OffscreenGraphics->DrawPicture(RemainPict(), 0, 0, 303, 8, 0, 0, 303, 8);
    // The whole empty gauge is drawn first, then the full gauge from x 1 at 2 pixels a second, so
    // 150 seconds fill x 1..300.
    OffscreenGraphics->DrawPicture(RemainPict(), 1, 0, 2 * ItsValue, 8, 1, 8, 2 * ItsValue, 8);
}

void GameRemain::Initialize() {
    ItsValue = 0;
}

void GameRemain::SetValue(int32_t seconds) {
    // Out-of-range values and the value already shown cause no redraw, although the field reports
    // every tick.
    if (seconds < 0 || seconds > 150) return;
    if (seconds == ItsValue) return;
    ItsValue = seconds;
    PaintOffscreen();
    RefreshPicture(false);
}
