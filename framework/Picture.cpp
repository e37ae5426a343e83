// Pictures on 32-bit images, keeping the depth they were made with.
#include "framework/Picture.h"

#include "framework/Graphics.h"
#include "framework/ImageDecoder.h"
#include "framework/OutOfBoundsException.h"
#include "framework/Surface.h"

namespace fw {
namespace {
constexpr int32_t kMaxSide = 32767;
}

Picture::Picture(int32_t width, int32_t height, int32_t depth) {
    // The side limit is checked before any surface is made, while depth goes to Surface unchecked.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw OutOfBoundsException("picture size out of range");
    surface_ = std::make_shared<Surface>(width, height, depth);
}

Picture::~Picture() = default;

Ref<Picture> Picture::Open(const std::string& path, std::string* why) {
    QImage image;
    if (!ImageDecoder::Load(path, why, image)) return nullptr;
    // The 1 by 1 picture only passes the constructor's check. Its surface is then replaced by one
    // over the decoded image at depth 32, whatever the file's size.
    auto pic = std::make_shared<Picture>(1, 1, 32);
    pic->surface_ = std::make_shared<Surface>(image, 32);
    return Ref<Picture>(pic);
}

int32_t Picture::Width() const {
    return surface_->Width();
}
int32_t Picture::Height() const {
    return surface_->Height();
}
int32_t Picture::Depth() const {
    return surface_->Depth();
}

Ref<fw::Graphics> Picture::Graphics() {
    // It is made once and cached, and it shares surface_, so drawing through it changes this
    // picture.
    if (!graphics_) graphics_ = New<fw::Graphics>(surface_);
    return graphics_;
}

bool Picture::SaveAsPng(const std::string& path) const {
    return surface_->Image().save(QString::fromStdString(path), "PNG");
}

}  // namespace fw
