/*
 * Turns a direct-colour picture into one palette index a pixel and returns a copy of any other
 * picture unchanged. The palette loop and the pixel loop rely on the same numbering of levels, so
 * a change to one must be made in the other.
 */
#include "render/indexed_picture.h"

namespace imglook {
namespace {

constexpr int kRedLevels = 6, kGreenLevels = 7, kBlueLevels = 6;

// The nearest of levels evenly spread from 0 to 255.
int NearestLevel(uint8_t v, int levels) {
    // Adding 127 rounds to the nearest level: of 6 levels, 128 gives 767 / 255 = 3, which
    // LevelValue turns into 153.
    return (v * (levels - 1) + 127) / 255;
}

uint8_t LevelValue(int level, int levels) {
    return static_cast<uint8_t>((level * 255 + (levels - 1) / 2) / (levels - 1));
}

}  // namespace

ScreenPicture InIndexedColours(const ScreenPicture& picture) {
    if (!DirectColour(picture)) return picture;
    ScreenPicture indexed;
    indexed.width = picture.width;
    indexed.height = picture.height;
    indexed.colours = kRedLevels * kGreenLevels * kBlueLevels;
    for (int i = 0; i < indexed.colours; ++i) {
        indexed.palette[static_cast<size_t>(i)] = {
            LevelValue(i / (kGreenLevels * kBlueLevels), kRedLevels),
            LevelValue(i / kBlueLevels % kGreenLevels, kGreenLevels),
            LevelValue(i % kBlueLevels, kBlueLevels)};
    }
    const size_t pixels = picture.rgb.size() / 3;
    indexed.indexes.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        const int r = NearestLevel(picture.rgb[3 * i], kRedLevels);
        const int g = NearestLevel(picture.rgb[3 * i + 1], kGreenLevels);
        const int b = NearestLevel(picture.rgb[3 * i + 2], kBlueLevels);
        // The largest index, (5 * 7 + 6) * 6 + 5 = 251, still fits a byte.
        indexed.indexes[i] = static_cast<uint8_t>((r * kGreenLevels + g) * kBlueLevels + b);
    }
    return indexed;
}

}  // namespace imglook
