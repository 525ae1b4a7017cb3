// The 128-byte header of a PCX file, as the program holds it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace imglook {

inline constexpr int kHeaderSize = 128;

// The header fields at their file offsets. Bytes are unsigned; every 2-byte
// field is a little-endian signed 16-bit word, so 8000h and above are negative.
struct PcxHeader {
    uint8_t manufacturer = 0;            // 0: must be 10
    uint8_t version = 0;                 // 1
    uint8_t encoding = 0;                // 2
    uint8_t bitsPerPixel = 0;            // 3
    int16_t xMin = 0;                    // 4
    int16_t yMin = 0;                    // 6
    int16_t xMax = 0;                    // 8
    int16_t yMax = 0;                    // 10
    int16_t hRes = 0;                    // 12
    int16_t vRes = 0;                    // 14
    std::array<uint8_t, 48> colorMap{};  // 16: 16 entries of red, green, blue
    uint8_t reserved = 0;                // 64
    uint8_t colorPlanes = 0;             // 65
    int16_t bytesPerLine = 0;            // 66
    int16_t paletteType = 0;             // 68
    std::array<uint8_t, 58> filler{};    // 70: neither shown nor used
};

// The record holding exactly the given file bytes, field by field as they stand.
PcxHeader HeaderFromBytes(std::span<const uint8_t, kHeaderSize> bytes);

// The byte image of a record: the inverse of HeaderFromBytes.
std::array<uint8_t, kHeaderSize> HeaderBytes(const PcxHeader& header);

}  // namespace imglook
