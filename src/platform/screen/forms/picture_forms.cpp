#include "platform/screen/forms/picture_forms.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "platform/os/libraries.h"
#include "platform/os/terminal.h"

namespace imglook {
namespace {

constexpr size_t kKittyChunk = 4096;

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(Libpng()->getIoPtr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

int WriteSixel(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
    return size;
}

}  // namespace

PictureBox FitPicture(const TerminalGeometry& t, int bandHeight) {
    const int columns = std::max(t.columns, 1), rows = std::max(t.rows, 1);
    const int cellWidth = std::max(t.cellWidth, 1), cellHeight = std::max(t.cellHeight, 1);
    const int usableRows = bandHeight > 0 && rows > 1 ? rows - 1 : rows;
    int64_t width = int64_t{columns} * cellWidth;
    int64_t height = int64_t{usableRows} * cellHeight;
    if (t.maxGraphicWidth > 0) width = std::min<int64_t>(width, t.maxGraphicWidth);
    if (t.maxGraphicHeight > 0) height = std::min<int64_t>(height, t.maxGraphicHeight);
    if (bandHeight > 0) height = std::max<int64_t>(height / bandHeight * bandHeight, 1);
    width = std::min({width, int64_t{kMostBoxPixelWidth}, int64_t{kMostBoxColumns} * cellWidth,
                      int64_t{kMostBoxRows} * cellHeight * 4 / 3});
    PictureBox box;
    box.pixelWidth = static_cast<int>(std::max<int64_t>(std::min(width, height * 4 / 3), 1));
    box.pixelHeight = std::max(box.pixelWidth * 3 / 4, 1);
    if (bandHeight > 0) {
        // The cells that the picture covers, its last band rounded up.
        const int bandedHeight = (box.pixelHeight + bandHeight - 1) / bandHeight * bandHeight;
        box.columns = std::clamp((box.pixelWidth + cellWidth - 1) / cellWidth, 1, columns);
        box.rows = std::clamp((bandedHeight + cellHeight - 1) / cellHeight, 1, usableRows);
    } else {
        box.columns = std::clamp((box.pixelWidth + cellWidth / 2) / cellWidth, 1, columns);
        box.rows = std::clamp((box.pixelHeight + cellHeight / 2) / cellHeight, 1, rows);
    }
    box.column = (columns - box.columns) / 2;
    box.row = std::min((rows - box.rows) / 2, usableRows - box.rows);
    return box;
}

namespace {

// libpng reports a failure (only running out of memory, for a picture in
// memory) by jumping back to setjmp, and says nothing on standard error.
[[noreturn]] void JumpBack(png_structp png, png_const_charp) {
    Libpng()->longjmp(png, 1);
    std::abort();  // png_longjmp never returns, which its pointer's type does not say
}
void NoWarning(png_structp, png_const_charp) {}

// How often a row changes from one byte to the next: run-length matching packs
// a row into about that many pieces.
int Changes(const uint8_t* row, size_t size) {
    int changes = 0;
    for (size_t x = 1; x < size; ++x) changes += row[x] != row[x - 1];
    return changes;
}

// The changes of the row after the up filter (each byte less the one above).
int ChangesUp(const uint8_t* row, const uint8_t* above, size_t size) {
    int changes = 0;
    for (size_t x = 1; x < size; ++x) {
        changes += static_cast<uint8_t>(row[x] - above[x]) !=
                   static_cast<uint8_t>(row[x - 1] - above[x - 1]);
    }
    return changes;
}

// libpng's errors jump back to setjmp, so this holds nothing with a destructor:
// the caller owns the buffers (rows: two packed rows).
bool EncodeIndexedPng(const PngFunctions& lib, const IndexedPicture16& picture,
                      std::vector<uint8_t>* out, uint8_t* rows, const png_color* colours) {
    png_structp png = lib.createWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, NoWarning);
    png_infop info = png != nullptr ? lib.createInfoStruct(png) : nullptr;
    if (info == nullptr || setjmp(*lib.setLongjmpFn(png, longjmp, sizeof(jmp_buf))) != 0) {
        lib.destroyWriteStruct(&png, &info);
        return false;
    }
    lib.setWriteFn(png, out, AppendToVector, NoFlush);
    lib.setIhdr(png, info, static_cast<png_uint_32>(picture.width),
                static_cast<png_uint_32>(picture.height), 4, PNG_COLOR_TYPE_PALETTE,
                PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    lib.setPlte(png, info, colours, 16);
    // Run-length matching, and for each row the filter (none or up) that
    // leaves it in fewer runs: a dithered picture keeps its rows (other
    // filters only scatter the dots), flat art takes the row above away.
    // libpng's own choice among all filters costs twice the time and packs
    // the test card no smaller and a dithered photograph a quarter larger.
    lib.setCompressionStrategy(png, 3 /* Z_RLE */);
    lib.setFilter(png, 0, PNG_FILTER_NONE | PNG_FILTER_UP);
    lib.writeInfo(png, info);
    const auto width = static_cast<size_t>(picture.width);
    const size_t packed = (width + 1) / 2;
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* source = picture.indexes.data() + static_cast<size_t>(y) * width;
        uint8_t* row = rows + (y % 2 == 0 ? 0 : packed);
        const uint8_t* above = rows + (y % 2 == 0 ? packed : 0);
        for (size_t x = 0; 2 * x < width; ++x) {
            const int low = 2 * x + 1 < width ? source[2 * x + 1] : 0;
            row[x] = static_cast<uint8_t>(source[2 * x] << 4 | low);
        }
        // The first row keeps both filters, which libpng needs to use up later.
        if (y > 0) {
            const bool up = ChangesUp(row, above, packed) < Changes(row, packed);
            lib.setFilter(png, 0, up ? PNG_FILTER_UP : PNG_FILTER_NONE);
        }
        lib.writeRow(png, row);
    }
    lib.writeEnd(png, nullptr);
    lib.destroyWriteStruct(&png, &info);
    return true;
}

}  // namespace

std::vector<uint8_t> IndexedPng(const IndexedPicture16& picture) {
    const PngFunctions* lib = Libpng();
    if (lib == nullptr) return {};
    std::vector<uint8_t> out;
    std::vector<uint8_t> rows(2 * static_cast<size_t>((picture.width + 1) / 2));
    std::array<png_color, 16> colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {picture.palette[i].red, picture.palette[i].green, picture.palette[i].blue};
    }
    if (!EncodeIndexedPng(*lib, picture, &out, rows.data(), colours.data())) return {};
    return out;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        out += kDigits[v >> 18];
        out += kDigits[v >> 12 & 63];
        out += kDigits[v >> 6 & 63];
        out += kDigits[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t v = uint32_t{bytes[i]} << 16 | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
        out += kDigits[v >> 18];
        out += kDigits[v >> 12 & 63];
        out += two ? kDigits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string KittyImage(const std::vector<uint8_t>& png, const PictureBox& box) {
    const std::string data = Base64(png);
    std::string out = CursorTo(box.row, box.column);
    for (size_t at = 0; at < data.size() || at == 0; at += kKittyChunk) {
        const bool last = at + kKittyChunk >= data.size();
        out += "\x1b_G";
        if (at == 0) {
            out += "a=T,f=100,t=d,i=1,q=2,C=1,z=-1,c=" + std::to_string(box.columns) +
                   ",r=" + std::to_string(box.rows) + ",";
        }
        out += last ? "m=0;" : "m=1;";
        out.append(data, at, kKittyChunk);
        out += "\x1b\\";
        if (data.empty()) break;
    }
    return out;
}

std::string ItermImage(const std::vector<uint8_t>& png, const PictureBox& box) {
    return CursorTo(box.row, box.column) +
           "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
           ";width=" + std::to_string(box.columns) + ";height=" + std::to_string(box.rows) +
           ";preserveAspectRatio=0:" + Base64(png) + "\a";
}

std::vector<uint8_t> ScaleNearest(const IndexedPicture16& picture, int width, int height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::vector<int> sourceX(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        sourceX[static_cast<size_t>(x)] =
            static_cast<int>((int64_t{x} * picture.width + picture.width / 2) / width);
        sourceX[static_cast<size_t>(x)] =
            std::min(sourceX[static_cast<size_t>(x)], picture.width - 1);
    }
    for (int y = 0; y < height; ++y) {
        const int sy =
            std::min(static_cast<int>((int64_t{y} * picture.height + picture.height / 2) / height),
                     picture.height - 1);
        const uint8_t* source = picture.indexes.data() + static_cast<size_t>(sy * picture.width);
        uint8_t* target = out.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) target[x] = source[sourceX[static_cast<size_t>(x)]];
    }
    return out;
}

std::string SixelImage(const IndexedPicture16& picture, const PictureBox& box) {
    const SixelFunctions* lib = Libsixel();
    if (lib == nullptr) return {};
    std::vector<uint8_t> pixels = ScaleNearest(picture, box.pixelWidth, box.pixelHeight);
    std::string out = CursorTo(box.row, box.column);
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (SIXEL_FAILED(lib->outputNew(&output, WriteSixel, &out, nullptr)) ||
        SIXEL_FAILED(lib->ditherNew(&dither, 16, nullptr))) {
        if (output != nullptr) lib->outputUnref(output);
        return {};
    }
    std::array<uint8_t, 48> palette{};
    for (size_t i = 0; i < 16; ++i) {
        palette[i * 3] = picture.palette[i].red;
        palette[i * 3 + 1] = picture.palette[i].green;
        palette[i * 3 + 2] = picture.palette[i].blue;
    }
    lib->ditherSetPalette(dither, palette.data());
    lib->ditherSetPixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    lib->ditherSetDiffusionType(dither, SIXEL_DIFFUSE_NONE);
    const bool encoded = SIXEL_SUCCEEDED(
        lib->encode(pixels.data(), box.pixelWidth, box.pixelHeight, 8, dither, output));
    lib->ditherUnref(dither);
    lib->outputUnref(output);
    // A stream cut off inside the picture would leave the terminal taking
    // whatever follows as sixel data: end it with a string terminator.
    if (!encoded || !out.ends_with("\x1b\\")) out += "\x1b\\";
    return out;
}

namespace {

// Quadrant block symbols by the quadrants they draw in the foreground colour:
// bit 0 upper left, 1 upper right, 2 lower left, 3 lower right.
constexpr std::array<std::string_view, 16> kQuadrantSymbols{
    " ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
    "\u2597", "\u259A", "\u2590", "\u259C", "\u2584", "\u2599", "\u259F", "\u2588"};

int Square(int v) {
    return v * v;
}

int Distance2(const Rgb& a, const Rgb& b) {
    return Square(a.red - b.red) + Square(a.green - b.green) + Square(a.blue - b.blue);
}

// Oklab lightness and the direction of its hue, for choosing among the 16
// named colours: a colour keeps its lightness and its hue (a dull sky stays
// blue, a grey stays grey).
struct Perceived {
    double lightness = 0, a = 0, b = 0;  // a, b: the hue as a unit vector
    bool chromatic = false;
};

Perceived PerceivedColour(const Rgb& c) {
    const auto linear = [](uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.red), g = linear(c.green), b = linear(c.blue);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    Perceived p;
    p.lightness = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
    const double a = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    const double bb = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
    const double chroma = std::hypot(a, bb);
    p.chromatic = chroma >= 0.04;
    if (p.chromatic) {
        p.a = a / chroma;
        p.b = bb / chroma;
    }
    return p;
}

// The nearest of the 16 named colours by lightness and hue, chromatic colours
// among the chromatic ones and greys among the greys.
uint8_t Nearest16(const Rgb& c) {
    static const std::array<Perceived, 16> kNamed = [] {
        std::array<Perceived, 16> named{};
        for (size_t i = 0; i < named.size(); ++i) {
            named[i] = PerceivedColour(TerminalColour(static_cast<int>(i)));
        }
        return named;
    }();
    const Perceived p = PerceivedColour(c);
    uint8_t best = 0;
    double bestDistance = 1e9;
    for (size_t i = 0; i < kNamed.size(); ++i) {
        const Perceived& n = kNamed[i];
        if (n.chromatic != p.chromatic) continue;
        const double hue = (p.a - n.a) * (p.a - n.a) + (p.b - n.b) * (p.b - n.b);
        const double d = (p.lightness - n.lightness) * (p.lightness - n.lightness) + 0.2 * hue;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<uint8_t>(i);
        }
    }
    return best;
}

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

int NearestCubeLevel(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (std::abs(kCubeLevels[static_cast<size_t>(i)] - v) <
            std::abs(kCubeLevels[static_cast<size_t>(best)] - v)) {
            best = i;
        }
    }
    return best;
}

// The nearest of the 6x6x6 cube and the 24 greys; the first 16 are left out,
// since terminals let users change them.
uint8_t Nearest256(const Rgb& c) {
    const int r = NearestCubeLevel(c.red), g = NearestCubeLevel(c.green),
              b = NearestCubeLevel(c.blue);
    const auto cube = static_cast<uint8_t>(16 + 36 * r + 6 * g + b);
    const int grey = std::clamp((c.red + c.green + c.blue) / 3 - 3, 0, 237) / 10;
    const auto greyIndex = static_cast<uint8_t>(232 + std::min(grey, 23));
    return Distance2(c, TerminalColour(greyIndex)) < Distance2(c, TerminalColour(cube)) ? greyIndex
                                                                                        : cube;
}

void AppendNumber(std::string& out, unsigned n) {
    char digits[10];
    size_t length = sizeof digits;
    do {
        digits[--length] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    out.append(digits + length, sizeof digits - length);
}

// A colour in sixteenths of a step, so that means of means round once.
struct FineColour {
    int red = 0, green = 0, blue = 0;
};

constexpr int kFine = 16;

// The colour as sent: its code (the RGB value itself or the index chosen) and
// the colour it shows.
struct SentColour {
    uint32_t code = 0;
    FineColour shown;
};

// Chooses and remembers the colour sent for each colour met, by its 15-bit
// value, for the indexed forms.
struct ColourChoice {
    SymbolColours colours;
    std::vector<uint16_t> chosen;  // 1 + index; 0 when not yet chosen

    explicit ColourChoice(SymbolColours c)
        : colours(c), chosen(c == SymbolColours::TrueColour ? 0 : 1 << 15) {}

    SentColour Send(const FineColour& fine) {
        const auto channel = [](int v) {
            return static_cast<uint8_t>(std::clamp((v + kFine / 2) / kFine, 0, 255));
        };
        const Rgb c{channel(fine.red), channel(fine.green), channel(fine.blue)};
        if (colours == SymbolColours::TrueColour) {
            return {uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue,
                    {c.red * kFine, c.green * kFine, c.blue * kFine}};
        }
        const size_t key =
            size_t{c.red} >> 3 << 10 | size_t{c.green} >> 3 << 5 | size_t{c.blue} >> 3;
        if (chosen[key] == 0) {
            chosen[key] = static_cast<uint16_t>(
                1 + (colours == SymbolColours::Indexed16 ? Nearest16(c) : Nearest256(c)));
        }
        const int index = chosen[key] - 1;
        const Rgb shown = TerminalColour(index);
        return {static_cast<uint32_t>(index),
                {shown.red * kFine, shown.green * kFine, shown.blue * kFine}};
    }
};

int64_t Norm2(const FineColour& c) {
    return int64_t{c.red} * c.red + int64_t{c.green} * c.green + int64_t{c.blue} * c.blue;
}

FineColour Mean(const FineColour* colours, unsigned mask, bool inMask) {
    int red = 0, green = 0, blue = 0, count = 0;
    for (unsigned q = 0; q < 4; ++q) {
        if (((mask >> q & 1) != 0) != inMask) continue;
        red += colours[q].red;
        green += colours[q].green;
        blue += colours[q].blue;
        ++count;
    }
    // Division by 1 to 4 as a multiplication, exact to well within a step.
    static constexpr std::array<int, 5> kInverse{0, 65536, 32768, 21845, 16384};
    const int inverse = kInverse[static_cast<size_t>(count)];
    return {(red * inverse + 32768) >> 16, (green * inverse + 32768) >> 16,
            (blue * inverse + 32768) >> 16};
}

void AppendColour(std::string& out, bool foreground, const SentColour& c, SymbolColours colours) {
    switch (colours) {
        case SymbolColours::TrueColour:
            out += foreground ? "38;2;" : "48;2;";
            AppendNumber(out, c.code >> 16);
            out += ';';
            AppendNumber(out, c.code >> 8 & 255);
            out += ';';
            AppendNumber(out, c.code & 255);
            break;
        case SymbolColours::Indexed256:
            out += foreground ? "38;5;" : "48;5;";
            AppendNumber(out, c.code);
            break;
        case SymbolColours::Indexed16:
            AppendNumber(out, (foreground ? 30 : 40) + (c.code >= 8 ? 60 : 0) + c.code % 8);
            break;
    }
}

}  // namespace

std::string_view BlackBackground(SymbolColours colours) {
    switch (colours) {
        case SymbolColours::TrueColour:
            return "\x1b[0;40;48;2;0;0;0m";
        case SymbolColours::Indexed256:
            return "\x1b[0;40;48;5;16m";
        case SymbolColours::Indexed16:
            break;
    }
    return "\x1b[0;40m";
}

Rgb TerminalColour(int index) {
    static constexpr std::array<Rgb, 16> kNamed{{{0, 0, 0},
                                                 {205, 0, 0},
                                                 {0, 205, 0},
                                                 {205, 205, 0},
                                                 {0, 0, 238},
                                                 {205, 0, 205},
                                                 {0, 205, 205},
                                                 {229, 229, 229},
                                                 {127, 127, 127},
                                                 {255, 0, 0},
                                                 {0, 255, 0},
                                                 {255, 255, 0},
                                                 {92, 92, 255},
                                                 {255, 0, 255},
                                                 {0, 255, 255},
                                                 {255, 255, 255}}};
    index = std::clamp(index, 0, 255);
    if (index < 16) return kNamed[static_cast<size_t>(index)];
    if (index >= 232) {
        const auto v = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {v, v, v};
    }
    const int i = index - 16;
    return {static_cast<uint8_t>(kCubeLevels[static_cast<size_t>(i / 36)]),
            static_cast<uint8_t>(kCubeLevels[static_cast<size_t>(i / 6 % 6)]),
            static_cast<uint8_t>(kCubeLevels[static_cast<size_t>(i % 6)])};
}

std::string SymbolsImage(const IndexedPicture16& picture, const PictureBox& box,
                         SymbolColours colours) {
    const int columns = std::max(box.columns, 1), rows = std::max(box.rows, 1);
    // Where each quadrant column and row starts in the picture; each covers
    // at least one pixel.
    const auto starts = [](int quadrants, int pixels) {
        std::vector<int> start(static_cast<size_t>(quadrants) + 1);
        for (int q = 0; q <= quadrants; ++q) {
            start[static_cast<size_t>(q)] = static_cast<int>(int64_t{q} * pixels / quadrants);
        }
        return start;
    };
    const std::vector<int> xs = starts(2 * columns, picture.width);
    const std::vector<int> ys = starts(2 * rows, picture.height);
    ColourChoice choice(colours);
    struct Sum {
        int red = 0, green = 0, blue = 0, count = 0;
    };
    std::vector<Sum> sums(static_cast<size_t>(2 * columns));
    std::vector<FineColour> upper(sums.size()), lower(sums.size());
    // The mean colour of each quadrant of quadrant row qy, as it would be sent
    // in the indexed forms.
    const std::array<Rgb, 16> palette = picture.palette;
    const auto average = [&](int qy, std::vector<FineColour>& target) {
        std::fill(sums.begin(), sums.end(), Sum{});
        const int y0 = std::min(ys[static_cast<size_t>(qy)], picture.height - 1);
        const int y1 = std::max(ys[static_cast<size_t>(qy) + 1], y0 + 1);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* line = picture.indexes.data() +
                                  static_cast<size_t>(y) * static_cast<size_t>(picture.width);
            for (size_t qx = 0; qx < sums.size(); ++qx) {
                const int x0 = std::min(xs[qx], picture.width - 1);
                const int x1 = std::max(xs[qx + 1], x0 + 1);
                int red = 0, green = 0, blue = 0;
                for (int x = x0; x < x1; ++x) {
                    const Rgb c = palette[line[x] & 15];
                    red += c.red;
                    green += c.green;
                    blue += c.blue;
                }
                Sum& sum = sums[qx];
                sum.red += red;
                sum.green += green;
                sum.blue += blue;
                sum.count += x1 - x0;
            }
        }
        for (size_t qx = 0; qx < sums.size(); ++qx) {
            const Sum& s = sums[qx];
            const float scale = static_cast<float>(kFine) / static_cast<float>(s.count);
            const auto fine = [scale](int sum) {
                return static_cast<int>(static_cast<float>(sum) * scale + 0.5f);
            };
            target[qx] = {fine(s.red), fine(s.green), fine(s.blue)};
            if (colours != SymbolColours::TrueColour) target[qx] = choice.Send(target[qx]).shown;
        }
    };

    std::string out;
    out.reserve(static_cast<size_t>(columns * rows) * 8);
    uint32_t foreground = UINT32_MAX, background = UINT32_MAX;  // as last sent; none yet
    for (int row = 0; row < rows; ++row) {
        average(2 * row, upper);
        average(2 * row + 1, lower);
        out += CursorTo(box.row + row, box.column);
        for (size_t column = 0; column < static_cast<size_t>(columns); ++column) {
            const FineColour quadrant[4] = {upper[2 * column], upper[2 * column + 1],
                                            lower[2 * column], lower[2 * column + 1]};
            // The split of the quadrants into two groups, each shown in its
            // mean colour, that is nearest them: the one with the largest
            // sum of |group sum|^2 / group size (the spread within the groups
            // is what is left of the total). The lower right quadrant is in
            // the background group.
            FineColour total;
            for (const FineColour& q : quadrant) {
                total.red += q.red;
                total.green += q.green;
                total.blue += q.blue;
            }
            unsigned mask = 0;
            int64_t best = 3 * Norm2(total);  // 12 |sum|^2 / 4
            for (unsigned m = 1; m < 8; ++m) {
                FineColour inside;
                for (unsigned q = 0; q < 3; ++q) {
                    if ((m >> q & 1) == 0) continue;
                    inside.red += quadrant[q].red;
                    inside.green += quadrant[q].green;
                    inside.blue += quadrant[q].blue;
                }
                const FineColour outside{total.red - inside.red, total.green - inside.green,
                                         total.blue - inside.blue};
                const int k = std::popcount(m);
                const int64_t score = 12 / k * Norm2(inside) + 12 / (4 - k) * Norm2(outside);
                if (score > best) {
                    best = score;
                    mask = m;
                }
            }
            const FineColour fg = Mean(quadrant, mask, true), bg = Mean(quadrant, mask, false);
            SentColour front = choice.Send(fg), back = choice.Send(bg);
            if (mask == 0 || front.code == back.code) {
                // One colour: a space in the background colour or a full
                // block in the foreground colour, whichever is already set.
                mask = back.code == background || back.code != foreground ? 0 : 15;
                front = back;
            } else if (int{front.code != foreground} + int{back.code != background} >
                       int{back.code != foreground} + int{front.code != background}) {
                std::swap(front, back);
                mask ^= 15;
            }
            const bool setFront = mask != 0 && front.code != foreground;
            const bool setBack = mask != 15 && back.code != background;
            if (setFront || setBack) {
                out += "\x1b[";
                if (setFront) AppendColour(out, true, front, colours);
                if (setFront && setBack) out += ';';
                if (setBack) AppendColour(out, false, back, colours);
                out += 'm';
                if (setFront) foreground = front.code;
                if (setBack) background = back.code;
            }
            out += kQuadrantSymbols[mask];
        }
    }
    out += "\x1b[0m";
    return out;
}

bool PngReady() {
    return Libpng() != nullptr;
}

bool SixelReady() {
    return Libsixel() != nullptr;
}

std::string DrawKitty(const PictureDrawing& d) {
    return KittyImage(IndexedPng(*d.picture), d.box);
}

std::string DrawIterm(const PictureDrawing& d) {
    return ItermImage(IndexedPng(*d.picture), d.box);
}

std::string DrawSixel(const PictureDrawing& d) {
    return SixelImage(*d.picture, d.box);
}

std::string DrawSymbols(const PictureDrawing& d) {
    return SymbolsImage(*d.picture, d.box, d.colours);
}

}  // namespace imglook
