// The off-screen canvas: the picture is made by the holder, redrawn by the subclass, copied by the paint.
#include "components/OffscreenCanvas.h"

#include "framework/Window.h"

OffscreenCanvas::OffscreenCanvas() {
    ItsFixedWidth = 0;
    ItsFixedHeight = 0;
}

void OffscreenCanvas::Event_Open() {
    Initialize();
    Created.Raise(*this);
}

void OffscreenCanvas::Event_Paint(fw::Graphics& g) {
    PaintCanvas(g);
}

void OffscreenCanvas::CreateOffscreen(int32_t depth, bool oldRenderer) {
    // Any other depth, such as 0 or 4, becomes 32.
    ItsDepth = (depth == 1 || depth == 8 || depth == 16 || depth == 24) ? depth : 32;
    // The fixed size is used only when both sides are positive. Otherwise the picture takes the
    // canvas's current size.
    if (ItsFixedWidth > 0 && ItsFixedHeight > 0) {
        ItsWidth = ItsFixedWidth;
        ItsHeight = ItsFixedHeight;
    } else {
        ItsWidth = Width();
        ItsHeight = Height();
    }
    // A refused size throws here and leaves the previous picture in place.
    fw::Ref<fw::Picture> picture = fw::New<fw::Picture>(ItsWidth, ItsHeight, ItsDepth);
    OffscreenPicture = picture;
    // Once the picture exists, the hooks run in order: OffscreenCreated, then PaintOffscreen fills
    // the picture, then a refresh is requested without waiting.
    if (OffscreenPicture) {
        OffscreenGraphics = OffscreenPicture->Graphics();
        OffscreenGraphics->UseOldRenderer(oldRenderer);
        IsOffscreenAveil = true;
        OffscreenCreated();
        PaintOffscreen();
        RefreshPicture(false);
    } else {
        OffscreenGraphics = nullptr;
        IsOffscreenAveil = false;
        // With no picture, the sizes go back to zero, so the scaling and painting treat the canvas
        // as empty.
        ItsDepth = ItsWidth = ItsHeight = 0;
    }
}

void OffscreenCanvas::RefreshPicture(bool immediate) {
    Refresh(false);
    // Refresh only asks for a paint. UpdateNow makes the window paint before this returns.
    if (immediate) Window()->UpdateNow();
}

void OffscreenCanvas::DisposeOffscreen() {
    ItsDepth = 0;
    ItsWidth = 0;
    ItsHeight = 0;
    OffscreenPicture = nullptr;
    OffscreenGraphics = nullptr;
    IsOffscreenAveil = false;
    OffscreenDisposed();
}

std::string OffscreenCanvas::VersionInfo() const {
    return "2012-05-03,1";
}

bool OffscreenCanvas::RefOffscreenAvail() const {
    return IsOffscreenAveil;
}

int32_t OffscreenCanvas::GetMouseLocalX() const {
    return MouseX() - Left();
}
int32_t OffscreenCanvas::GetMouseLocalY() const {
    return MouseY() - Top();
}

namespace {
// 32-bit signed product, then a division that truncates toward zero; a zero divisor gives 0.
int32_t Scale(int32_t v, int32_t numerator, int32_t denominator) {
    if (denominator == 0) return 0;
    // The product wraps in 32 bits. For example, ScaledPosX(100) with ItsWidth 388 and Width 194
    // gives 38800 / 194 = 200, mapping a canvas point onto the picture.
    auto product = static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(numerator));
    return product / denominator;
}
}  // namespace

int32_t OffscreenCanvas::ScaledPosX(int32_t x) const {
    return Scale(x, ItsWidth, Width());
}
int32_t OffscreenCanvas::ScaledPosY(int32_t y) const {
    return Scale(y, ItsHeight, Height());
}

bool OffscreenCanvas::IsPointIn(int32_t x, int32_t y) const {
    // The test is half-open: x equal to Width() is outside.
    return 0 <= x && x < Width() && 0 <= y && y < Height();
}

void OffscreenCanvas::PaintCanvas(fw::Graphics& g) {
    // Without a picture the canvas shows white. A picture of the canvas's own size is copied 1:1,
    // and any other size is stretched to fit.
    if (!IsOffscreenAveil) {
        g.ForeColor(fw::RGB(255, 255, 255));
        g.FillRect(0, 0, Width(), Height());
    } else if (ItsWidth == Width() && ItsHeight == Height()) {
        g.DrawPicture(OffscreenPicture, 0, 0);
    } else {
        g.DrawPicture(OffscreenPicture, 0, 0, Width(), Height(), 0, 0, ItsWidth, ItsHeight);
    }
}
