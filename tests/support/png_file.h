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

// The image as 8-bit RGB; empty when the file is no PNG.
RgbImage ReadPng(const std::string& path);
RgbImage DecodePng(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> DecodeBase64(const std::string& text);

}  // namespace imglook::test
