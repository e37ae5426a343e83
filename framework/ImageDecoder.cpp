// Image decoding from bytes in memory.
#include "framework/ImageDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace fw {

QImage ImageDecoder::Decode(const std::string& bytes, std::string* why) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull() && why)
        *why = "not a picture that can be read (" + reader.errorString().toStdString() + ")";
    return image;
}

}  // namespace fw
