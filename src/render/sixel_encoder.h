// Sixel graphics straight from an indexed picture: scaled to the box by
// nearest neighbour through a map of columns and one of rows, so that no
// scaled copy is ever made, and so that no colour is blended.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "util/byte_sink.h"
#include "util/rgb.h"

namespace imglook {

// An indexed picture as the encoder reads it: width x height colour indexes,
// row by row, and the colours they show (up to 256; an index past the end
// shows black).
struct SixelSource {
    std::span<const uint8_t> indexes;
    int width = 0, height = 0;
    std::span<const Rgb> palette;
};

// The source pixel (column or row) that target pixel `target` of
// `targetSize` shows when `sourceSize` pixels are scaled to `targetSize` by
// nearest neighbour.
int NearestSource(int target, int sourceSize, int targetSize);

// Appends the picture as one sixel string of width x height pixels at 1:1
// aspect. Six rows make a band; each band is sent as one pass per colour
// present in it, passes that do not overlap sharing a line, repeats as `!n`.
// A picture of n colours takes n registers, numbered in the order the first
// band uses its colours, then the others' in their indexes' order; all are
// defined before the first sixel. With a sink, what is appended so far goes
// to it once the first band is made and then every few bands, so that only
// the last bands are left in out. False, and nothing appended, for an empty
// source or box.
bool AppendSixel(std::string& out, const SixelSource& source, int width, int height,
                 ByteSink sink = nullptr);

}  // namespace imglook
