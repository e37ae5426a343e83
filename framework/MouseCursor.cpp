// Cursors from PNG files with a hot spot.
#include "framework/MouseCursor.h"
#include "framework/MouseCursorImpl.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include "framework/ImageDecoder.h"

namespace fw {

MouseCursor::MouseCursor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MouseCursor::~MouseCursor() = default;

// ImageDecoder::Load fills why when it fails, so nil comes back with the reason already set.
Ref<MouseCursor> MouseCursor::Open(const std::string& path, std::string* why) {
    QImage image;
    if (!ImageDecoder::Load(path, why, image)) return nullptr;
    auto impl = std::make_unique<Impl>();
    QStringList hot = image.text("HotSpot").split(',');
    // Only an entry that splits into exactly two parts sets the hot spot; otherwise it stays at
    // 0,0. Each part is clamped into the image, so "40, 3" on a 32 by 32 image gives 31 and 3.
    if (hot.size() == 2) {
        impl->hotX = std::clamp(hot[0].trimmed().toInt(), 0, image.width() - 1);
        impl->hotY = std::clamp(hot[1].trimmed().toInt(), 0, image.height() - 1);
    }
    impl->width = image.width();
    impl->height = image.height();
    // The Qt cursor gets the same clamped hot spot that HotSpotX and HotSpotY report.
    impl->cursor = QCursor(QPixmap::fromImage(image), impl->hotX, impl->hotY);
    return New<MouseCursor>(std::move(impl));
}

int32_t MouseCursor::HotSpotX() const {
    return impl_->hotX;
}
int32_t MouseCursor::HotSpotY() const {
    return impl_->hotY;
}
int32_t MouseCursor::Width() const {
    return impl_->width;
}
int32_t MouseCursor::Height() const {
    return impl_->height;
}

}  // namespace fw
