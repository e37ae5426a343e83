// Pixel-exact drawing: rectangles and unsmoothed picture copies.
#include "framework/Graphics.h"

#include "framework/Picture.h"
#include "framework/Surface.h"

namespace fw {
namespace {
QColor ToQt(Color c) {
    // Alpha is not carried over, so every colour drawn is opaque.
    return QColor(c.Red(), c.Green(), c.Blue());
}

void DrawStretched(Surface& target, const QImage& pixels, const QRect& dest, const QRect& src) {
    // Qt's own scaling drifts by a pixel on long spans; sample each destination pixel's centre exactly,
    // a centre on the edge between two source pixels taking the left (upper) one.
    QRect visible = dest & QRect(0, 0, target.Width(), target.Height());
    if (visible.isEmpty()) return;
    auto sourceOf = [](int64_t d, int64_t destSize, int64_t srcSize) {
        // The source index is ceil((2d+1)·srcSize / (2·destSize)) − 1, the pixel under the centre
        // with exact edges going left. Doubling 2 pixels to 4: d = 0, 1, 2, 3 give 9/8, 13/8, 17/8
        // and 21/8, so sources 0, 0, 1, 1. Halving 4 to 2: d = 0 gives (2+3)/4 = 1, so source 0,
        // the left one of the edge. 64-bit arithmetic keeps the products from overflowing.
        return ((2 * d + 1) * srcSize + 2 * destSize - 1) / (2 * destSize) - 1;
    };
    // Destination pixels whose source lies outside the picture stay transparent: they draw nothing.
    QImage stretched(visible.size(), QImage::Format_ARGB32_Premultiplied);
    stretched.fill(Qt::transparent);
    for (int dy = 0; dy < visible.height(); ++dy) {
        // Offsets are taken from dest, not visible, so clipping the top leaves the sampling
        // unchanged.
        int64_t sy = src.y() + sourceOf(visible.y() + dy - dest.y(), dest.height(), src.height());
        if (sy < 0 || sy >= pixels.height()) continue;
        const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(static_cast<int>(sy)));
        auto* out = reinterpret_cast<QRgb*>(stretched.scanLine(dy));
        for (int dx = 0; dx < visible.width(); ++dx) {
            int64_t sx = src.x() + sourceOf(visible.x() + dx - dest.x(), dest.width(), src.width());
            if (sx >= 0 && sx < pixels.width()) out[dx] = in[sx];
        }
    }
    target.Painter().drawImage(visible.topLeft(), stretched);
}
}  // namespace

Graphics::Graphics(std::shared_ptr<Surface> surface) : surface_(std::move(surface)) {}

int32_t Graphics::Width() const {
    return surface_->Width();
}
int32_t Graphics::Height() const {
    return surface_->Height();
}

void Graphics::FillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    surface_->Painter().fillRect(QRect(x, y, width, height), ToQt(foreColor_));
    surface_->NotifyChanged();
}

void Graphics::DrawRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    // The pen is clamped to at least 1 and at most the rectangle, e.g. a pen 5 wide on a width of
    // 3 becomes 3, so the frame fills the rectangle instead of spilling outside it.
    int32_t pw = std::min(std::max(penWidth_, 1), width);
    int32_t ph = std::min(std::max(penHeight_, 1), height);
    QPainter& p = surface_->Painter();
    QColor c = ToQt(foreColor_);
    // Top, bottom, left and right bands; the corners are painted twice in the same colour.
    p.fillRect(QRect(x, y, width, ph), c);
    p.fillRect(QRect(x, y + height - ph, width, ph), c);
    p.fillRect(QRect(x, y, pw, height), c);
    p.fillRect(QRect(x + width - pw, y, pw, height), c);
    surface_->NotifyChanged();
}

void Graphics::DrawPicture(const Ref<Picture>& picture, int32_t x, int32_t y) {
    if (!picture) return;
    // The whole picture at its own size.
    DrawPicture(picture, x, y, picture->Width(), picture->Height(), 0, 0, picture->Width(),
                picture->Height());
}

void Graphics::DrawPicture(const Ref<Picture>& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight) {
    // Any empty destination or source size draws nothing.
    if (!picture || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    Surface& source = picture->ItsSurface();
    // Drawing a picture into itself: copy first so the source does not change under the brush.
    QImage copy;
    // Same surface, compared by address.
    if (&source == surface_.get()) copy = source.Image().copy();
    const QImage& pixels = copy.isNull() ? source.Image() : copy;
    if (width == sourceWidth && height == sourceHeight) {
        // Unscaled: clip the source to the picture so nothing outside it is ever read.
        QRect src = QRect(sourceX, sourceY, sourceWidth, sourceHeight) & pixels.rect();
        if (src.isEmpty()) return;
        // The destination moves by as much as the clip moved the source start: a source x of −3
        // clipped to 0 draws 3 pixels further right.
        QPoint at(x + (src.x() - sourceX), y + (src.y() - sourceY));
        surface_->Painter().drawImage(at, pixels, src);
    } else {
        DrawStretched(*surface_, pixels, QRect(x, y, width, height),
                      QRect(sourceX, sourceY, sourceWidth, sourceHeight));
    }
    surface_->NotifyChanged();
}

Color Graphics::Pixel(int32_t x, int32_t y) const {
    const QImage& img = surface_->Image();
    // Outside the surface reads as black.
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return Color(0, 0, 0);
    QColor c = img.pixelColor(x, y);
    // A fully transparent pixel reads as white.
    if (c.alpha() == 0) return Color(255, 255, 255);
    return Color(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                 static_cast<uint8_t>(c.blue()));
}

void Graphics::Pixel(int32_t x, int32_t y, Color c) {
    // Writes outside the surface are ignored without marking it changed.
    if (x < 0 || y < 0 || x >= surface_->Width() || y >= surface_->Height()) return;
    surface_->Painter().fillRect(QRect(x, y, 1, 1), ToQt(c));
    surface_->NotifyChanged();
}

}  // namespace fw
