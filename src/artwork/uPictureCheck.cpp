// The structural check of downloaded pictures.  Decoding a large picture
// costs several milliseconds; walking its chunks or segments costs a small
// part of that and still catches what a download can do to a file: an error
// page in its place, a body cut short, bytes changed on the way.
#include "artwork/uInternet.h"

#include <array>
#include <cstdint>

namespace {

// CRC-32 (ISO 3309, as PNG uses it), eight bytes per step.
class TCrc32
{
public:
    // Builds eight tables. m_table[0][n] is the CRC update for byte n alone, and m_table[t][n] is
    // the update for byte n followed by t zero bytes, so Of can fold eight bytes with eight
    // lookups.
    TCrc32()
    {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            m_table[0][n] = c;
        }
        for (std::uint32_t n = 0; n < 256; ++n)
            for (size_t t = 1; t < 8; ++t)
                m_table[t][n] = (m_table[t - 1][n] >> 8) ^ m_table[0][m_table[t - 1][n] & 0xFF];
    }

    // Starts from all ones and inverts at the end, as PNG's CRC does; an empty range returns 0.
    std::uint32_t Of(const unsigned char *p, size_t size) const
    {
        std::uint32_t c = 0xFFFFFFFFu;
        while (size >= 8) {
            // The register is reflected, so the first four bytes enter it little-endian. Each of
            // the eight bytes then passes through the table for the number of bytes that follow it
            // in the block.
            const std::uint32_t a = c ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
                                         | std::uint32_t(p[3]) << 24);
            c = m_table[7][a & 0xFF] ^ m_table[6][(a >> 8) & 0xFF] ^ m_table[5][(a >> 16) & 0xFF]
                ^ m_table[4][a >> 24] ^ m_table[3][p[4]] ^ m_table[2][p[5]] ^ m_table[1][p[6]] ^ m_table[0][p[7]];
            p += 8;
            size -= 8;
        }
        while (size--)
            c = m_table[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
        return c ^ 0xFFFFFFFFu;
    }

private:
    std::array<std::array<std::uint32_t, 256>, 8> m_table{};
};

// One table set serves the whole program and is built on the first call; C++ makes concurrent
// first calls wait for that construction.
const TCrc32 &Crc32()
{
    static const TCrc32 crc;
    return crc;
}

std::uint32_t BigEndian32(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

std::uint32_t BigEndian16(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]);
}

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsChunk(const unsigned char *type, const char *name)
{
    return type[0] == name[0] && type[1] == name[1] && type[2] == name[2] && type[3] == name[3];
}

// Walks the chunks after the signature, which the caller has already checked. True only for a
// 13-byte IHDR first with nonzero width and height, no later IHDR, at least one IDAT and an empty
// IEND; bytes after IEND are not read.
bool WholePng(const unsigned char *data, size_t size)
{
    size_t at = sizeof kPngSignature;
    bool first = true;
    bool imageData = false;
    while (true) {
        // at never passes size: it only grows by 12 plus a length already checked to fit, so this
        // subtraction cannot wrap.
        if (size - at < 12)
            return false; // a chunk's length, type and CRC do not fit
        const std::uint32_t length = BigEndian32(data + at);
        if (length > 0x7FFFFFFFu || length > size - at - 12)
            return false;
        const unsigned char *type = data + at + 4;
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return false;
        // The CRC covers type and data but not the length; 4 + length cannot overflow, since
        // length is at most 0x7FFFFFFF.
        if (Crc32().Of(type, 4 + size_t(length)) != BigEndian32(type + 4 + length))
            return false;
        if (first) {
            if (!IsChunk(type, "IHDR") || length != 13)
                return false;
            const std::uint32_t width = BigEndian32(type + 4);
            const std::uint32_t height = BigEndian32(type + 8);
            if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
                return false;
            first = false;
        } else if (IsChunk(type, "IHDR")) {
            return false;
        }
        if (IsChunk(type, "IDAT"))
            imageData = true;
        at += 12 + size_t(length);
        if (IsChunk(type, "IEND"))
            return imageData && length == 0;
    }
}

// Walks the segments after the opening marker the caller has checked. True only if a frame header
// with nonzero size comes before a scan, and the end marker is then reached.
bool WholeJpeg(const unsigned char *data, size_t size)
{
    size_t at = 2; // after SOI
    bool frame = false;
    bool scan = false;
    while (true) {
        // Markers may be preceded by fill bytes 0xFF.
        if (at >= size || data[at] != 0xFF)
            return false;
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            return false;
        const unsigned char marker = data[at++];
        if (marker == 0xD9) // EOI
            return frame && scan;
        // 0x00 is not a marker, and a second start-of-image marker means the stream is broken.
        if (marker == 0x00 || marker == 0xD8)
            return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (size - at < 2)
            return false;
        // The length counts its own two bytes: 2 means an empty body, and anything below 2 is
        // invalid.
        const std::uint32_t length = BigEndian16(data + at);
        if (length < 2 || length > size - at)
            return false;
        // Frame headers are the range C0–CF without C4, C8 and CC.
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // Eight bytes hold the length, precision, height, width and component count. Height
            // sits 3 bytes after the length field and width 5.
            if (length < 8)
                return false;
            const std::uint32_t height = BigEndian16(data + at + 3);
            const std::uint32_t width = BigEndian16(data + at + 5);
            if (width == 0 || height == 0)
                return false;
            frame = true;
        }
        at += length;
        if (marker == 0xDA) { // SOS: entropy-coded data up to the next marker
            if (!frame)
                return false;
            scan = true;
            while (true) {
                // A scan must end at a marker; running out of bytes means a body cut short.
                if (at + 1 >= size)
                    return false;
                if (data[at] == 0xFF) {
                    const unsigned char next = data[at + 1];
                    // FF 00 is a stuffed data byte, and FF D0–D7 are restart markers that stay
                    // inside the scan. For FF FF only one byte is skipped, so the second FF is
                    // looked at again as a marker start, and the segment loop resumes on that FF.
                    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                        at += next == 0xFF ? 1 : 2;
                        continue;
                    }
                    break; // a marker: the segment loop goes on with it
                }
                ++at;
            }
        }
    }
}

} // namespace

// Chooses the walk by signature: the eight PNG bytes, or FF D8 FF for JPEG. Anything shorter or
// different, empty input included, is OtherFormat without a walk.
TPictureStructure CheckPictureStructure(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const size_t size = size_t(bytes.size());
    if (size >= sizeof kPngSignature && std::equal(kPngSignature, kPngSignature + 8, data))
        return WholePng(data, size) ? TPictureStructure::Whole : TPictureStructure::Broken;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return WholeJpeg(data, size) ? TPictureStructure::Whole : TPictureStructure::Broken;
    return TPictureStructure::OtherFormat;
}
