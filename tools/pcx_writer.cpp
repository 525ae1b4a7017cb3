/*
 * Draws pictures as palette indexes, packs them into PCX scan lines and joins those with a header
 * into a file. TestCardFile() runs the whole path: TestCard() paints, EncodePlanes() splits each
 * line into four bit planes, EncodeBytes() shortens each plane by runs and PcxFileBytes() puts the
 * header in front. The indexes carry no colour themselves, so a picture shows correctly only under
 * the map they were chosen for: StandardColorMap() for the card, PhotoColorMap() for the dithered
 * photo.
 */
#include "pcx_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace imglook {
namespace {

constexpr int kMaxRun = 63;

// count runs from 1 to 63, the low six bits of the count byte. A byte with both top bits set reads
// as a count, so a single 0xFF has to be written as 0xC1 0xFF, while a single 0x05 goes out as
// itself.
void EncodeRun(std::vector<uint8_t>& out, uint8_t value, int count) {
    if (count == 1 && value < 0xC0) {
        out.push_back(value);
        return;
    }
    out.push_back(static_cast<uint8_t>(0xC0 | count));
    out.push_back(value);
}

void Fill(IndexedPicture& p, int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            p.pixels[static_cast<size_t>(y * p.width + x)] = colour;
        }
    }
}

// An ellipse that shows as a circle on a 4:3 screen; a ring when inner > 0.
void Disc(IndexedPicture& p, double cx, double cy, double radius, double inner, uint8_t colour) {
    // Vertical distances are stretched by the height's ratio to 480: at 350 lines a radius of 236
    // reaches about 172 rows, which a 4:3 screen draws as tall as 236 of 480.
    const double squash = p.height / 480.0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = (y + 0.5 - cy) / squash;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d <= radius && d >= inner) p.pixels[static_cast<size_t>(y * p.width + x)] = colour;
        }
    }
}

}  // namespace

void EncodeBytes(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        int count = 1;
        // Longer runs are cut at 63: 100 equal bytes become runs of 63 and 37, with the count
        // bytes 0xFF and 0xE5.
        while (i + static_cast<size_t>(count) < bytes.size() && count < kMaxRun &&
               bytes[i + static_cast<size_t>(count)] == bytes[i]) {
            ++count;
        }
        EncodeRun(out, bytes[i], count);
        i += static_cast<size_t>(count);
    }
}

// Bits 0 to 3 of an index stand for blue, green, red and brightness; only 6 departs from that,
// with green at 85 for a brown instead of a dark yellow.
std::array<std::array<uint8_t, 3>, 16> StandardColours() {
    return {{
        {0, 0, 0},
        {0, 0, 170},
        {0, 170, 0},
        {0, 170, 170},
        {170, 0, 0},
        {170, 0, 170},
        {170, 85, 0},
        {170, 170, 170},
        {85, 85, 85},
        {85, 85, 255},
        {85, 255, 85},
        {85, 255, 255},
        {255, 85, 85},
        {255, 85, 255},
        {255, 255, 85},
        {255, 255, 255},
    }};
}

std::array<uint8_t, 48> StandardColorMap() {
    const auto colours = StandardColours();
    std::array<uint8_t, 48> map{};
    for (size_t i = 0; i < colours.size(); ++i) {
        for (size_t c = 0; c < 3; ++c) map[i * 3 + c] = colours[i][c];
    }
    return map;
}

PcxHeader StandardHeader(int height) {
    PcxHeader h;
    h.manufacturer = 10;
    h.version = 5;
    h.encoding = 1;
    h.bitsPerPixel = 1;
    h.xMax = kPictureWidth - 1;
    h.yMax = static_cast<int16_t>(height - 1);
    h.hRes = kPictureWidth;
    h.vRes = static_cast<int16_t>(height);
    h.colorMap = StandardColorMap();
    h.colorPlanes = 4;
    h.bytesPerLine = kPictureWidth / 8;
    h.paletteType = 1;
    return h;
}

std::vector<uint8_t> EncodePlanes(const IndexedPicture& picture) {
    std::vector<uint8_t> out;
    // The width has to be a multiple of 8, as pixels beyond the last whole byte would be left out.
    const int bytesPerLine = picture.width / 8;
    std::vector<uint8_t> plane(static_cast<size_t>(bytesPerLine));
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = &picture.pixels[static_cast<size_t>(y * picture.width)];
        for (int bit = 0; bit < 4; ++bit) {
            for (int b = 0; b < bytesPerLine; ++b) {
                uint8_t packed = 0;
                for (int i = 0; i < 8; ++i) {
                    const uint8_t index = row[b * 8 + i];
                    // The leftmost pixel takes bit 7. Index 13, binary 1101, sets its bit in
                    // planes 0, 2 and 3 and leaves plane 1 clear.
                    packed = static_cast<uint8_t>(packed | ((index >> bit) & 1) << (7 - i));
                }
                plane[static_cast<size_t>(b)] = packed;
            }
            EncodeBytes(out, plane);
        }
    }
    return out;
}

std::vector<uint8_t> PcxFileBytes(const PcxHeader& header, std::span<const uint8_t> data) {
    const auto head = HeaderBytes(header);
    std::vector<uint8_t> file(head.size() + data.size());
    std::copy(head.begin(), head.end(), file.begin());
    std::copy(data.begin(), data.end(), file.begin() + kHeaderSize);
    return file;
}

// Later shapes cover earlier ones: grid, ring and discs, colour bars, then the white lines and
// border. height has to be at least 12, or the grid's row distance is 0.
IndexedPicture TestCard(int height) {
    IndexedPicture p;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(p.width * height), 0);
    const int cellHeight = height / 12;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (x % 40 == 0 || y % cellHeight == 0)
                p.pixels[static_cast<size_t>(y * p.width + x)] = 8;
        }
    }
    const double cy = height / 2.0;
    Disc(p, 320, cy, 236, 228, 14);
    Disc(p, 90, height * 0.16, 50, 0, 12);
    Disc(p, 550, height * 0.16, 50, 0, 10);
    Disc(p, 90, height * 0.84, 50, 0, 9);
    Disc(p, 550, height * 0.84, 50, 0, 13);
    const int barTop = height * 3 / 8;
    const int barBottom = height * 5 / 8;
    for (int i = 0; i < 16; ++i) {
        Fill(p, i * 40, barTop, i * 40 + 40, barBottom, static_cast<uint8_t>(i));
    }
    Fill(p, 0, barTop - 4, p.width, barTop - 2, 15);
    Fill(p, 0, barBottom + 2, p.width, barBottom + 4, 15);
    Fill(p, 0, 0, p.width, 2, 15);
    Fill(p, 0, height - 2, p.width, height, 15);
    Fill(p, 0, 0, 2, height, 15);
    Fill(p, p.width - 2, 0, p.width, height, 15);
    return p;
}

std::array<uint8_t, 48> PhotoColorMap() {
    // Multiples of 4, which 6-bit DAC values show exactly.
    return {0,   0,   0,   24,  40,  96,  60, 96,  180, 108, 140, 200, 176, 196, 228, 252,
            236, 180, 236, 140, 60,  28,  64, 28,  48,  100, 40,  96,  148, 64,  140, 180,
            100, 100, 88,  64,  144, 112, 76, 200, 172, 128, 32,  72,  88,  252, 252, 252};
}

IndexedPicture DitheredPhoto(int height) {
    IndexedPicture p;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(p.width * height), 0);
    const auto map = PhotoColorMap();
    // The scene in floating-point RGB, then Floyd-Steinberg into the 16 colours.
    std::vector<double> rgb(static_cast<size_t>(p.width * height) * 3);
    const auto ripple = [](double x, double y) {
        return std::sin(x * 0.11 + std::sin(y * 0.07) * 3) * std::cos(y * 0.13 - x * 0.02);
    };
    for (int y = 0; y < height; ++y) {
        const double v = (y + 0.5) / height;  // 0 at the top
        for (int x = 0; x < p.width; ++x) {
            const double u = (x + 0.5) / p.width;
            const double hill = 0.55 + 0.08 * std::sin(u * 7.0) + 0.05 * std::sin(u * 17.0 + 1);
            double r, g, b;
            // The waves let hill swing between 0.42 and 0.68 at most, and 0.62 limits how far down
            // the sky may reach.
            if (v < hill && v < 0.62) {  // sky, brighter towards the horizon, with a sun
                r = 40 + 150 * v;
                g = 70 + 140 * v;
                b = 150 + 90 * v;
                // The factor 4/3 measures across in units of the height, so the sun is round on a
                // 4:3 screen; at a distance of 0.1 its light has dropped to about 41 %.
                const double dx = (u - 0.72) * 4.0 / 3.0, dy = v - 0.2;
                const double sun = std::exp(-(dx * dx + dy * dy) * 90);
                r += 215 * sun;
                g += 170 * sun;
                b -= 40 * sun;
            } else if (v < 0.8) {  // hills: greens and browns with texture
                const double t = ripple(x, y);
                r = 70 + 50 * t + 60 * (v - 0.6);
                g = 110 + 40 * t - 80 * (v - 0.6);
                b = 40 + 20 * t;
            } else {  // water mirroring the sky
                const double t = ripple(x * 0.5, y * 3.0);
                r = 50 + 30 * t;
                g = 90 + 30 * t;
                b = 150 + 40 * t;
            }
            double* c = &rgb[static_cast<size_t>(y * p.width + x) * 3];
            c[0] = r;
            c[1] = g;
            c[2] = b;
        }
    }
    // Row by row from the left: a pixel is matched only after its left and upper neighbours have
    // added their errors, and a pixel already chosen receives none.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            double* c = &rgb[static_cast<size_t>(y * p.width + x) * 3];
            size_t best = 0;
            double bestDistance = 1e30;
            for (size_t i = 0; i < 16; ++i) {
                double d = 0;
                for (size_t k = 0; k < 3; ++k)
                    d += (c[k] - map[i * 3 + k]) * (c[k] - map[i * 3 + k]);
                // A strict comparison, so of two equally near colours the lower index wins.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            p.pixels[static_cast<size_t>(y * p.width + x)] = static_cast<uint8_t>(best);
            for (size_t k = 0; k < 3; ++k) {
                const double e = c[k] - map[best * 3 + k];
                const auto spread = [&](int dx, int dy, double w) {
                    // Shares that would fall outside the picture are dropped, not given to others.
                    // The weights add up to 1: an error of 16 sends 7 to the right and 3, 5 and 1
                    // to the row below.
                    if (x + dx < 0 || x + dx >= p.width || y + dy >= height) return;
                    rgb[static_cast<size_t>((y + dy) * p.width + x + dx) * 3 + k] += e * w;
                };
                spread(1, 0, 7.0 / 16);
                spread(-1, 1, 3.0 / 16);
                spread(0, 1, 5.0 / 16);
                spread(1, 1, 1.0 / 16);
            }
        }
    }
    return p;
}

std::vector<uint8_t> TestCardFile(int height) {
    return PcxFileBytes(StandardHeader(height), EncodePlanes(TestCard(height)));
}

bool WriteBytesToFile(const std::string& path, std::span<const uint8_t> bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression, so the file is closed even after a short write, and an
    // error that shows only when the buffer is flushed still gives false.
    return std::fclose(f) == 0 && written;
}

}  // namespace imglook
