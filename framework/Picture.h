// An image of a given size and colour depth, drawn through its Graphics.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Ref.h"

namespace fw {

class Graphics;
class Surface;

class Picture {
public:
    // Throws OutOfBoundsException for a size the platform refuses (zero, negative or beyond 32767).
    Picture(int32_t width, int32_t height, int32_t depth);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The picture in a PNG (or other image) file, read only as a plain file; nil when there is none, with the
    // reason in why when it is given.
    static Ref<Picture> Open(const std::string& path, std::string* why = nullptr);

    int32_t Width() const;
    int32_t Height() const;
    int32_t Depth() const;
    Ref<fw::Graphics> Graphics();

    // Writes the picture as PNG (tests and screenshots). Returns false on failure.
    bool SaveAsPng(const std::string& path) const;

    Surface& ItsSurface() const { return *surface_; }

private:
    std::shared_ptr<Surface> surface_;
    Ref<fw::Graphics> graphics_;
};

}  // namespace fw
