// A small writer of 16-colour planar PCX files: the sample pictures and the
// tests' fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pcx/pcx_header.h"

namespace imglook {

inline constexpr int kPictureWidth = 640;

// A picture of colour indexes 0 to 15, one byte per pixel, row after row.
struct IndexedPicture {
    int width = kPictureWidth;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The 16 standard colours with the bytes 0, 85, 170 and 255, brown for 6: as
// an RGBI monitor shows the CGA's colours.
std::array<std::array<uint8_t, 3>, 16> StandardColours();

// The standard colours as a header's colour map.
std::array<uint8_t, 48> StandardColorMap();

// A header as a 16-colour painting program writes it for a 640-wide picture.
PcxHeader StandardHeader(int height);

// Appends bytes run-length encoded: runs of up to 63, a lone byte of C0h or
// more as a run of one.
void EncodeBytes(std::vector<uint8_t>& out, std::span<const uint8_t> bytes);

// Run-length encodes the picture: scan line after scan line, each as four
// planes of width/8 bytes.
std::vector<uint8_t> EncodePlanes(const IndexedPicture& picture);

// Header bytes followed by the image data.
std::vector<uint8_t> PcxFileBytes(const PcxHeader& header, std::span<const uint8_t> data);

// The sample test card: bars of all 16 colours, a grid and circles.
IndexedPicture TestCard(int height);

// A photograph-like landscape (sky, sun, hills, water) error-diffused into
// the 16 colours of PhotoColorMap: fine two-colour texture almost everywhere.
IndexedPicture DitheredPhoto(int height);

// The colours of DitheredPhoto, bytes 0 to 255 as a 640x480 picture shows them.
std::array<uint8_t, 48> PhotoColorMap();

// The whole PCX file of the test card at that height (350 or 480).
std::vector<uint8_t> TestCardFile(int height);

// Writes bytes to path; false on failure.
bool WriteBytesToFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace imglook
