// A mouse cursor: an image with its hot spot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Ref.h"

namespace fw {

class MouseCursor {
public:
    struct Impl;
    explicit MouseCursor(std::unique_ptr<Impl> impl);
    ~MouseCursor();

    // A PNG whose "HotSpot" text entry holds "x,y", read only as a plain file; nil when the file is missing
    // or no picture, with the reason in why when it is given.
    static Ref<MouseCursor> Open(const std::string& path, std::string* why = nullptr);

    int32_t HotSpotX() const;
    int32_t HotSpotY() const;
    int32_t Width() const;
    int32_t Height() const;

    const Impl& ItsImpl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace fw
