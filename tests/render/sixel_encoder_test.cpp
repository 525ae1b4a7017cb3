// The sixel encoder, judged by what a strict decoder paints.
#include "render/sixel_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pcx_writer.h"
#include "support/sixel_decoder.h"
#include "symbol_screen.h"

namespace imglook {
namespace {

// A picture with any number of colours.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> indexes;
    std::vector<Rgb> palette;
};

Picture From16(const ScreenPicture& p) {
    return {p.width, p.height, p.indexes,
            std::vector<Rgb>(p.palette.begin(), p.palette.begin() + p.colours)};
}

Picture Card(int height) {
    Picture p = From16(WithColours(TestCard(height), StandardColorMap()));
    p.palette[3] = {1, 2, 3};  // a colour that no rounding would make
    return p;
}

Picture Photo() {
    return From16(WithColours(DitheredPhoto(480), PhotoColorMap()));
}

// Every index in a 96x72 picture, each colour its own.
Picture AllIndexes() {
    Picture p{96, 72, {}, {}};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) p.indexes.push_back(static_cast<uint8_t>(x * 7 + y * 13));
    }
    for (int i = 0; i < 256; ++i) {
        p.palette.push_back(
            {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 37)});
    }
    return p;
}

// Only indexes 240 to 255, in stripes.
Picture HighIndexes() {
    Picture p = AllIndexes();
    for (size_t i = 0; i < p.indexes.size(); ++i) {
        p.indexes[i] = static_cast<uint8_t>(240 + (i % 96) / 6);
    }
    return p;
}

std::string Encode(const Picture& p, int width, int height) {
    std::string out;
    AppendSixel(out, {p.indexes, p.width, p.height, p.palette}, width, height);
    return out;
}

// The picture scaled by nearest neighbour, as the terminal must show it:
// target pixel x shows source pixel (x * W + W / 2) / w, at most W - 1.
uint8_t ShownIndex(const Picture& p, int x, int y, int width, int height) {
    const auto source = [](int t, int sourceSize, int targetSize) {
        return std::min(static_cast<int>((int64_t{t} * sourceSize + sourceSize / 2) / targetSize),
                        sourceSize - 1);
    };
    return p.indexes[static_cast<size_t>(source(y, p.height, height) * p.width +
                                         source(x, p.width, width))];
}

TEST(SixelEncoder, PaintsEveryPixelOfTheBoxInItsNearestColour) {
    struct Case {
        const char* what;
        std::function<Picture()> picture;
        std::vector<std::pair<int, int>> sizes;
    };
    const std::vector<std::pair<int, int>> kSizes{{640, 480}, {1280, 960},  {1000, 750},
                                                  {320, 240}, {2560, 1920}, {488, 366},
                                                  {641, 481}, {7, 5},       {1, 1}};
    for (const Case& c : {
             Case{"test card", [] { return Card(480); }, kSizes},
             Case{"test card of 350 lines", [] { return Card(350); }, {{640, 480}, {488, 366}}},
             Case{"dithered photo", Photo, {{640, 480}, {2560, 1920}, {1000, 750}, {333, 250}}},
             Case{"256 colours", AllIndexes, {{96, 72}, {200, 150}, {50, 37}}},
             Case{"indexes 240 to 255 only", HighIndexes, {{96, 72}, {300, 225}}},
         }) {
        const Picture p = c.picture();
        for (const auto& [w, h] : c.sizes) {
            const std::string where =
                std::string(c.what) + " at " + std::to_string(w) + "x" + std::to_string(h);
            const std::string out = Encode(p, w, h);
            const test::DecodedSixel d = test::DecodeSixel(out);
            ASSERT_EQ(d.error, "") << where;
            ASSERT_EQ(d.width, w) << where;
            ASSERT_EQ(d.height, h) << where;
            std::set<uint8_t> shown;
            int wrong = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const uint8_t index = ShownIndex(p, x, y, w, h);
                    shown.insert(index);
                    const Rgb want = p.palette[index];
                    wrong += d.Colour(x, y) != test::InSixelPercent(want);
                }
            }
            EXPECT_EQ(wrong, 0) << where << ": pixels not in their colour";
            // One register for each colour shown, numbered from 0.
            EXPECT_EQ(d.colours.size(), shown.size()) << where;
            EXPECT_EQ(d.colours.rbegin()->first, static_cast<int>(shown.size()) - 1) << where;
            EXPECT_TRUE(out.ends_with("\x1b\\")) << where;
        }
    }
}

TEST(SixelEncoder, SendsTheShortestFormOfSmallPictures) {
    const Rgb red{255, 0, 0}, grey{128, 128, 128};
    struct Case {
        const char* what;
        Picture picture;
        int width, height;
        std::string sixel;
    };
    for (const Case& c : {
             Case{"one pixel", {1, 1, {0}, {red}}, 1, 1, "#0;2;100;0;0#0@"},
             // Two colours side by side share the line; a run of four or
             // more is a repeat.
             Case{"side by side",
                  {2, 1, {0, 1}, {red, grey}},
                  8,
                  6,
                  "#0;2;100;0;0#1;2;50;50;50#0!4~#1!4~"},
             Case{"three in a row", {3, 1, {1, 1, 1}, {red, grey}}, 3, 1, "#0;2;50;50;50#0@@@"},
             // One above the other: the second colour on a new pass of the
             // same band.
             Case{"above each other",
                  {1, 2, {0, 1}, {red, grey}},
                  4,
                  6,
                  "#0;2;100;0;0#1;2;50;50;50#0!4F$#1!4w"},
             // Two bands, the colour selected once; the colours defined before
             // the first sixel.
             Case{"two bands", {1, 1, {0}, {red}}, 1, 12, "#0;2;100;0;0#0~-~"},
             // A register's number is the order of first use, not the index.
             Case{"register by first use",
                  {2, 1, {1, 0}, {red, grey}},
                  2,
                  1,
                  "#0;2;50;50;50#1;2;100;0;0#0@#1@"},
             // An index past the palette shows black.
             Case{"index past the palette", {1, 1, {7}, {red}}, 1, 1, "#0;2;0;0;0#0@"},
         }) {
        const std::string out = Encode(c.picture, c.width, c.height);
        const std::string header =
            "\x1bPq\"1;1;" + std::to_string(c.width) + ";" + std::to_string(c.height);
        EXPECT_EQ(out, header + c.sixel + "\x1b\\") << c.what;
    }
}

// A row of stripes one pixel wide, in colours 0, 1, ... colours - 1 again.
Picture Stripes(int width, int colours) {
    Picture p{width, 1, {}, {}};
    for (int x = 0; x < width; ++x) p.indexes.push_back(static_cast<uint8_t>(x % colours));
    for (int c = 0; c < colours; ++c) {
        p.palette.push_back({static_cast<uint8_t>(c * 60), 0, static_cast<uint8_t>(255 - c * 60)});
    }
    return p;
}

TEST(SixelEncoder, EachColourTakesOnePassABand) {
    // Each case: the picture at its own width and the band height; the
    // colour selections and lines (carriage returns and new lines) sent.
    struct Case {
        const char* what;
        Picture picture;
        int height;
        int passes, lines;
        std::string begins;  // what the painting begins with, after the definitions
    };
    Picture scattered = Stripes(40, 1);
    scattered.palette.push_back({255, 255, 255});
    for (const int x : {0, 20, 39}) scattered.indexes[static_cast<size_t>(x)] = 1;
    Picture halves = Stripes(40, 1);
    halves.palette.push_back({255, 255, 255});
    std::fill(halves.indexes.begin() + 20, halves.indexes.end(), 1);
    for (const Case& c : {
             // However scattered, a colour is one pass from its first pixel
             // to its last; passes that overlap take a line each.
             Case{"scattered", scattered, 6, 2, 1, ""},
             // Passes that do not overlap share the line.
             Case{"halves", halves, 6, 2, 0, ""},
             Case{"halves in two bands", halves, 12, 4, 1, ""},
             // A colour that changes often is painted over the whole band
             // first, the others over it.
             Case{"three colours in stripes", Stripes(24, 3), 6, 3, 2, "#0!24~$"},
             Case{"the same in a band of four rows", Stripes(24, 3), 4, 3, 2, "#0!24N$"},
             // Fewer bytes as passes: no fill.
             Case{"fewer stripes", Stripes(12, 3), 6, 3, 2, "#0~??~??~??~$"},
         }) {
        const std::string out = Encode(c.picture, c.picture.width, c.height);
        const test::DecodedSixel d = test::DecodeSixel(out);
        ASSERT_EQ(d.error, "") << c.what;
        EXPECT_EQ(d.passes, c.passes) << c.what << ": " << out;
        EXPECT_EQ(d.lines, c.lines) << c.what << ": " << out;
        EXPECT_TRUE(out.substr(d.painting).starts_with(c.begins)) << c.what << ": " << out;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.picture.width; ++x) {
                const Rgb want = c.picture.palette[c.picture.indexes[static_cast<size_t>(x)]];
                EXPECT_EQ(d.Colour(x, y), test::InSixelPercent(want))
                    << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(SixelEncoder, NothingForAnEmptyPictureOrBox) {
    const Picture p = Card(480);
    EXPECT_EQ(Encode(p, 0, 480), "");
    EXPECT_EQ(Encode(p, 640, 0), "");
    EXPECT_EQ(Encode(Picture{}, 640, 480), "");
    std::string out = "kept";
    AppendSixel(out, {p.indexes, p.width, p.height, p.palette}, 4, 3);
    EXPECT_TRUE(out.starts_with("kept\x1bPq\"1;1;4;3")) << "appended to what was there";
}

// What a sink has been handed, piece by piece.
std::vector<std::string> gPieces;

void TakePiece(std::string_view bytes) {
    gPieces.emplace_back(bytes);
}

TEST(SixelEncoder, WithASinkTheBandsGoOnAsTheyAreMade) {
    // Each case: the picture, the box, and how many pieces at least go to the
    // sink before the encoder returns the rest.
    struct Case {
        const char* what;
        std::function<Picture()> picture;
        int width, height;
        size_t pieces;
    };
    for (const Case& c : {
             Case{"dithered photo", Photo, 640, 480, 4},
             Case{"dithered photo, large", Photo, 2560, 1920, 20},
             Case{"test card", [] { return Card(480); }, 640, 480, 1},
             Case{"256 colours", AllIndexes, 200, 150, 1},
             Case{"one band", AllIndexes, 96, 6, 1},
         }) {
        const Picture p = c.picture();
        gPieces.clear();
        std::string out = "before";
        ASSERT_TRUE(AppendSixel(out, {p.indexes, p.width, p.height, p.palette}, c.width, c.height,
                                TakePiece))
            << c.what;
        EXPECT_GE(gPieces.size(), c.pieces) << c.what;
        ASSERT_FALSE(gPieces.empty()) << c.what;
        EXPECT_TRUE(gPieces.front().starts_with("before\x1bPq")) << c.what << ": in order";
        std::string whole;
        for (const std::string& piece : gPieces) whole += piece;
        whole += out;
        EXPECT_EQ(whole, "before" + Encode(p, c.width, c.height))
            << c.what << ": the same bytes as without a sink";
        EXPECT_EQ(test::DecodeSixel(whole.substr(6)).error, "") << c.what;
    }
    // Nothing to draw: nothing handed on.
    gPieces.clear();
    std::string out;
    const Picture card = Card(480);
    EXPECT_FALSE(
        AppendSixel(out, {card.indexes, card.width, card.height, card.palette}, 0, 480, TakePiece));
    EXPECT_TRUE(gPieces.empty());
    EXPECT_EQ(out, "");
}

TEST(SixelEncoder, NearestNeighbourRule) {
    EXPECT_EQ(NearestSource(0, 4, 8), 0);
    EXPECT_EQ(NearestSource(1, 4, 8), 0);
    EXPECT_EQ(NearestSource(2, 4, 8), 1);
    EXPECT_EQ(NearestSource(7, 4, 8), 3);
    EXPECT_EQ(NearestSource(0, 4, 2), 1);
    EXPECT_EQ(NearestSource(1, 4, 2), 3);
    EXPECT_EQ(NearestSource(0, 640, 1), 320);
    EXPECT_EQ(NearestSource(1279, 640, 1280), 639);
}

}  // namespace
}  // namespace imglook
