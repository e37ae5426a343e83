// Internal: pictures decoded from bytes that were read and checked first.
#pragma once

#include <QImage>
#include <string>

namespace fw {

class ImageDecoder {
public:
    // The picture in the bytes; a null image when there is none, with the reason in why when it is given.
    // PNG data is checked whole (every chunk there, every checksum right) before the image library sees it,
    // and bytes that the library once failed on are not handed to it again, so a broken file that is loaded
    // again and again never makes the library print its complaint more than once.
    static QImage Decode(const std::string& bytes, std::string* why = nullptr);
    // The picture in the file at path, read as a resource file is (ResourceFile::Load); false, with the
    // reason in why when it is given, when there is none.
    static bool Load(const std::string& path, std::string* why, QImage& image);
};

}  // namespace fw
