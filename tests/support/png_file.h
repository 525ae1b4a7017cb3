// Reading a PNG back, to compare snapshots with what was drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imglook::test {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, row after row
};

// How a PNG stores its pixels: bit depth, colour type, and the palette's
// colours (3 bytes each) when it has one.
struct PngFormat {
    int bitDepth = 0;
    int colorType = -1;
    std::vector<uint8_t> palette;
};
PngFormat ReadPngFormat(const std::string& path);

// The image as 8-bit RGB; empty when the file is no PNG.
RgbImage ReadPng(const std::string& path);
RgbImage DecodePng(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> DecodeBase64(const std::string& text);

}  // namespace imglook::test
