// Internal: pictures decoded from bytes that were read first.
#pragma once

#include <QImage>
#include <string>

namespace fw {

class ImageDecoder {
public:
    // The picture in the bytes; a null image when there is none, with the reason in why when it is given.
    static QImage Decode(const std::string& bytes, std::string* why = nullptr);
};

}  // namespace fw
