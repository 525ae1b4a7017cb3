/*
 * Converts between the 128 raw bytes of a PCX header and the PcxHeader record, in both directions.
 * HeaderFromBytes and HeaderBytes use the same fixed offsets, so a field moved in one must move in
 * the other. No value is checked here; a header with nonsense in it passes through unchanged.
 */
#include "pcx/pcx_header.h"

#include <algorithm>

namespace imglook {
namespace {

// The low byte comes first: 5Eh 01h gives 015Eh = 350, and FFh FFh gives -1.
int16_t WordAt(std::span<const uint8_t, kHeaderSize> bytes, int offset) {
    const auto low = bytes[static_cast<size_t>(offset)];
    const auto high = bytes[static_cast<size_t>(offset) + 1];
    return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

void PutWord(std::array<uint8_t, kHeaderSize>& bytes, int offset, int16_t value) {
    // Going through the unsigned type gives plain bit patterns: -2 becomes FFFEh and is stored as
    // FEh FFh.
    const auto word = static_cast<uint16_t>(value);
    bytes[static_cast<size_t>(offset)] = static_cast<uint8_t>(word & 0xFF);
    bytes[static_cast<size_t>(offset) + 1] = static_cast<uint8_t>(word >> 8);
}

}  // namespace

PcxHeader HeaderFromBytes(std::span<const uint8_t, kHeaderSize> bytes) {
    PcxHeader h;
    h.manufacturer = bytes[0];
    h.version = bytes[1];
    h.encoding = bytes[2];
    h.bitsPerPixel = bytes[3];
    h.xMin = WordAt(bytes, 4);
    h.yMin = WordAt(bytes, 6);
    h.xMax = WordAt(bytes, 8);
    h.yMax = WordAt(bytes, 10);
    h.hRes = WordAt(bytes, 12);
    h.vRes = WordAt(bytes, 14);
    // 48 bytes from 16 on, which end just before reserved at 64.
    std::copy_n(bytes.begin() + 16, h.colorMap.size(), h.colorMap.begin());
    h.reserved = bytes[64];
    h.colorPlanes = bytes[65];
    h.bytesPerLine = WordAt(bytes, 66);
    h.paletteType = WordAt(bytes, 68);
    // 58 bytes from 70 on reach exactly the end of the header, 70 + 58 = 128; keeping them makes
    // the round trip lossless.
    std::copy_n(bytes.begin() + 70, h.filler.size(), h.filler.begin());
    return h;
}

std::array<uint8_t, kHeaderSize> HeaderBytes(const PcxHeader& h) {
    std::array<uint8_t, kHeaderSize> bytes{};
    bytes[0] = h.manufacturer;
    bytes[1] = h.version;
    bytes[2] = h.encoding;
    bytes[3] = h.bitsPerPixel;
    PutWord(bytes, 4, h.xMin);
    PutWord(bytes, 6, h.yMin);
    PutWord(bytes, 8, h.xMax);
    PutWord(bytes, 10, h.yMax);
    PutWord(bytes, 12, h.hRes);
    PutWord(bytes, 14, h.vRes);
    std::copy(h.colorMap.begin(), h.colorMap.end(), bytes.begin() + 16);
    bytes[64] = h.reserved;
    bytes[65] = h.colorPlanes;
    PutWord(bytes, 66, h.bytesPerLine);
    PutWord(bytes, 68, h.paletteType);
    std::copy(h.filler.begin(), h.filler.end(), bytes.begin() + 70);
    return bytes;
}

}  // namespace imglook
