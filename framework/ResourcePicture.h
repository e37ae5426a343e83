// A picture of the resources folder, loaded on first use and kept; a load that gave none is tried again.
#pragma once

#include <string>

#include "framework/Picture.h"
#include "framework/Ref.h"

namespace fw {

class ResourcePicture {
public:
    explicit ResourcePicture(std::string fileName) : fileName_(std::move(fileName)) {}

    // Nil while there is no resources folder or the file holds no picture; the first failure is reported.
    Ref<Picture> Get();

private:
    std::string fileName_;
    Ref<Picture> cache_;
};

}  // namespace fw
