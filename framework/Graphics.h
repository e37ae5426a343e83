// A drawing context on a picture or on a control's face. Drawing is pixel-exact: no smoothing.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/Color.h"
#include "framework/Ref.h"

namespace fw {

class Picture;
class Surface;

class Graphics {
public:
    explicit Graphics(std::shared_ptr<Surface> surface);

    Color ForeColor() const { return foreColor_; }
    void ForeColor(Color c) { foreColor_ = c; }
    int32_t PenWidth() const { return penWidth_; }
    void PenWidth(int32_t w) { penWidth_ = w; }
    int32_t PenHeight() const { return penHeight_; }
    void PenHeight(int32_t h) { penHeight_ = h; }
    // Kept for the callers' sake: every renderer here draws the same pixels.
    bool UseOldRenderer() const { return useOldRenderer_; }
    void UseOldRenderer(bool v) { useOldRenderer_ = v; }

    int32_t Width() const;
    int32_t Height() const;

    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // An outline PenWidth wide on the left and right, PenHeight high on top and bottom, inside the rectangle.
    void DrawRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // The whole picture at its own size. A nil picture draws nothing.
    void DrawPicture(const Ref<Picture>& picture, int32_t x, int32_t y);
    // The source rectangle onto the destination rectangle, stretched (nearest pixel) when the sizes differ.
    void DrawPicture(const Ref<Picture>& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight);

    Color Pixel(int32_t x, int32_t y) const;
    void Pixel(int32_t x, int32_t y, Color c);

    Surface& ItsSurface() const { return *surface_; }

private:
    std::shared_ptr<Surface> surface_;
    Color foreColor_{0, 0, 0};
    int32_t penWidth_ = 1;
    int32_t penHeight_ = 1;
    bool useOldRenderer_ = false;
};

}  // namespace fw
