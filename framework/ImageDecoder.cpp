// Image decoding with a check of PNG data and a memory of the bytes the image library failed on.
#include "framework/ImageDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "framework/ResourceFile.h"

namespace fw {
namespace {

// Data that begins with these eight PNG signature bytes is checked chunk by chunk in PngDamage
// before the image library sees it; the explicit length makes the view exactly eight bytes.
constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
// A 64 MiB cap on the file size, handed to ResourceFile::Load by Load.
constexpr int64_t kMaxFileSize = int64_t{64} * 1024 * 1024;

// Table-driven CRC-32, the checksum PNG stores for each chunk, computed over the chunk's four type
// bytes and its data.
uint32_t Crc32(const unsigned char* data, size_t size) {
    // The lookup table is built once, on the first call; C++ makes the initialization of a
    // function-local static thread-safe.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Reads four bytes as an unsigned big-endian number, the order PNG stores lengths and checksums
// in: bytes 00 00 01 02 give 258.
uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// "" when the PNG's chunks are all there, from the header to the end chunk, each with its right checksum.
std::string PngDamage(const std::string& bytes) {
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes of
    // framing. The caller has already matched the signature, so pos starts within the data.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t pos = kPngSignature.size();
    bool first = true;
    for (;;) {
        // The subtraction cannot wrap: the length check below keeps pos at or below the size after
        // every step.
        if (bytes.size() - pos < 12) return "truncated PNG data";
        uint32_t length = BigEndian32(data + pos);
        // Compared against the bytes left, not as pos + 12 + length, so a huge length read from
        // the file cannot overflow the sum. With 40 bytes and pos 8, lengths up to 20 pass.
        if (length > bytes.size() - pos - 12) return "truncated PNG data";
        std::string_view type(bytes.data() + pos + 4, 4);
        if (first && type != "IHDR") return "damaged PNG data (no header)";
        first = false;
        if (Crc32(data + pos + 4, length + 4) != BigEndian32(data + pos + 8 + length))
            return "damaged PNG data (checksum of " + std::string(type) + ")";
        pos += 12 + length;
        // The walk stops at the end chunk, and bytes after it are not examined; otherwise it ends
        // only through one of the damage returns.
        if (type == "IEND") return "";
    }
}

// Serializes every access to the Failed map among threads calling Decode.
std::mutex& FailedLock() {
    static std::mutex m;
    return m;
}
// The bytes that did not decode, by size and hash, with the reason given then.
std::map<std::pair<size_t, size_t>, std::string>& Failed() {
    static std::map<std::pair<size_t, size_t>, std::string> failed;
    return failed;
}

// Sets the reason only when the caller asked for one and returns a null image, so each failure is
// a single return statement.
QImage Fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return {};
}

}  // namespace

QImage ImageDecoder::Decode(const std::string& bytes, std::string* why) {
    if (bytes.empty()) return Fail(why, "empty file");
    // Only PNG data gets the chunk check; other formats go straight to the failure cache and the
    // reader.
    if (std::string_view(bytes).substr(0, kPngSignature.size()) == kPngSignature) {
        std::string damage = PngDamage(bytes);
        if (!damage.empty()) return Fail(why, damage);
    }
    // Identical bytes always give the same key, so a file that failed once is recognised when
    // loaded again.
    std::pair<size_t, size_t> key{bytes.size(), std::hash<std::string>{}(bytes)};
    {
        std::lock_guard<std::mutex> guard(FailedLock());
        auto it = Failed().find(key);
        if (it != Failed().end()) return Fail(why, it->second);
    }
    // fromRawData wraps the bytes without copying them, so bytes must outlive data, buffer and
    // reader, which are all locals here.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Orientation metadata is not applied: the image comes out as stored.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) {
        std::string reason = "not a picture that can be read (" + reader.errorString().toStdString() + ")";
        std::lock_guard<std::mutex> guard(FailedLock());
        // Only failures are remembered; if another thread recorded the same key first, emplace
        // keeps that entry.
        Failed().emplace(key, reason);
        return Fail(why, reason);
    }
    return image;
}

// ResourceFile::Load reads the file under the cap and calls back with its bytes; the callback's
// result says whether they held a picture. image is left null when decoding fails.
bool ImageDecoder::Load(const std::string& path, std::string* why, QImage& image) {
    return ResourceFile::Load(path, why, kMaxFileSize, [&](const std::string& bytes, std::string* reason) {
        image = Decode(bytes, reason);
        return !image.isNull();
    });
}

}  // namespace fw
