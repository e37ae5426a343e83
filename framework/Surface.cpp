// Pixels with a lazily opened painter.
#include "framework/Surface.h"

#include <cstring>

namespace fw {

Surface::Surface(int width, int height, int depth)
    : image_(width, height, QImage::Format_ARGB32_Premultiplied), depth_(depth) {
    // New pixels start as white paper, which Finish at depth 1 also treats as the background.
    image_.fill(Qt::white);
}

Surface::Surface(QImage image, int depth)
    : image_(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)), depth_(depth) {}

Surface::~Surface() {
    Finish();
}

QPainter& Surface::Painter() {
    // The painter opens on first use and stays open across draws until Finish; antialiasing and
    // smoothing are off so edges stay hard pixels.
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    return *painter_;
}

void Surface::Finish() {
    if (!painter_) return;
    painter_->end();
    painter_.reset();
    // Only depth 1 surfaces are reduced to pure black and white, once per painting session.
    if (depth_ != 1) return;
    for (int y = 0; y < image_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < image_.width(); ++x) {
            QRgb p = line[x];
            // Example: an opaque pixel with brightest channel 127 gives 254 < 255 and becomes
            // black; 128 gives 256 and becomes white.
            int m = std::max({qRed(p), qGreen(p), qBlue(p)});
            // Transparent counts as the white paper; the rest by its brightness.
            bool black = qAlpha(p) == 255 && m * 2 < 255;
            line[x] = black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
}

const QImage& Surface::Image() {
    Finish();
    return image_;
}

void Surface::Replace(const QImage& image) {
    Finish();
    // The source must hold exactly as many bytes as image_ in the same premultiplied ARGB32
    // layout, since its bytes are copied raw.
    std::memcpy(image_.bits(), image.constBits(), static_cast<size_t>(image.sizeInBytes()));
}

void Surface::Resize(int width, int height) {
    Finish();
    if (width == image_.width() && height == image_.height()) return;
    // Sizes below 1 become 1; the old pixels land at the top left and any new area is white.
    QImage next(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    next.fill(Qt::white);
    {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = next;
}

}  // namespace fw
