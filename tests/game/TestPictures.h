// Test pictures in a private resources folder, so that drawing can be checked pixel by pixel.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/Color.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/Platform.h"

namespace testpictures {

// A colour that tells every pixel of a picture up to 1024 x 64 apart.
inline fw::Color Mark(int32_t x, int32_t y) {
    return fw::RGB(x % 256, (x / 256) * 64 + y % 64, 90 + y / 64 * 8);
}

// A fresh empty folder that the platform takes as its resources folder until the test ends.
class ResourcesFolder {
public:
    ResourcesFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hisomori-res-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        fw::Platform::SetResourcesPath(path_);
    }
    ~ResourcesFolder() {
        fw::Platform::SetResourcesPath("");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ResourcesFolder(const ResourcesFolder&) = delete;
    ResourcesFolder& operator=(const ResourcesFolder&) = delete;

    const std::string& Path() const { return path_; }

    // Writes a picture of Mark colours under that name.
    void AddPattern(const std::string& name, int32_t width, int32_t height) const {
        auto p = fw::New<fw::Picture>(width, height, 32);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) p->Graphics()->Pixel(x, y, Mark(x, y));
        p->SaveAsPng(path_ + "/" + name);
    }

private:
    std::string path_;
};

}  // namespace testpictures
