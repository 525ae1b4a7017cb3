/*
 * Checks how the 128 or so raw bytes at the start of a picture become header fields, and back
 * again. One test fixes the byte order and sign of words, the other the offset of the fields.
 */
#include "pcx/pcx_header.h"

#include <gtest/gtest.h>

#include <array>

namespace imglook {
namespace {

TEST(PcxHeader, WordsAreSignedLittleEndian) {
    struct Case {
        uint8_t low, high;
        int16_t value;
    };
    // The second byte counts 256 times: 0x02 * 256 + 0x7F = 639.
    for (const Case& c : {Case{0xFF, 0xFF, -1}, Case{0x00, 0x80, -32768}, Case{0xFF, 0x7F, 32767},
                          Case{0x7F, 0x02, 639}, Case{0xE0, 0x01, 480}}) {
        std::array<uint8_t, kHeaderSize> bytes{};
        bytes[14] = c.low;
        bytes[15] = c.high;
        EXPECT_EQ(HeaderFromBytes(bytes).vRes, c.value);
    }
}

TEST(PcxHeader, FieldsAtTheirOffsets) {
    std::array<uint8_t, kHeaderSize> bytes{};
    // Each byte holds its offset plus 1, so an expected value names its place: colorMap[0] is 17,
    // at offset 16.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    const PcxHeader h = HeaderFromBytes(bytes);
    EXPECT_EQ(h.manufacturer, 1);
    EXPECT_EQ(h.bitsPerPixel, 4);
    EXPECT_EQ(h.xMin, 5 | 6 << 8);
    EXPECT_EQ(h.yMax, 11 | 12 << 8);
    EXPECT_EQ(h.colorMap[0], 17);
    EXPECT_EQ(h.colorMap[47], 64);
    EXPECT_EQ(h.reserved, 65);
    EXPECT_EQ(h.colorPlanes, 66);
    EXPECT_EQ(h.bytesPerLine, 67 | 68 << 8);
    EXPECT_EQ(h.paletteType, 69 | 70 << 8);
    // Writing the header back must restore every byte, unchecked fields included.
    EXPECT_EQ(HeaderBytes(h), bytes);
}

}  // namespace
}  // namespace imglook
