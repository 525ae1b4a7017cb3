#include "render/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "render/sixel_shown_colours.h"
#include "util/little_endian.h"
#include "util/zeroed_allocator.h"

namespace imglook {
namespace {

constexpr int kBandRows = 6;
constexpr int kIndexes = 256;
// The most bytes one repeat takes: '!', ten digits, the sixel.
constexpr size_t kMostRunBytes = 12;
// The most bytes a colour's selection takes, with its definition.
constexpr size_t kMostColourBytes = sizeof "#255;2;100;100;100";
// Up to this many colours a band's are found from its sixels, not marked
// pixel by pixel.
constexpr int kFewColours = 32;
// What a sink gets at a time, at least: a few bands of a photograph.
constexpr size_t kPieceBytes = 1 << 14;

// The used source columns, in order, and the target column where each
// begins; begin[n] is the target's width.
struct ColumnMap {
    std::vector<int> source;
    std::vector<int> begin;
};

ColumnMap MapColumns(int sourceWidth, int width) {
    ColumnMap map;
    for (int x = 0; x < width; ++x) {
        const int sx = NearestSource(x, sourceWidth, width);
        if (!map.source.empty() && map.source.back() == sx) continue;
        map.source.push_back(sx);
        map.begin.push_back(x);
    }
    map.begin.push_back(width);
    return map;
}

// The pass of a colour over a band: used columns [first, last), from the
// colour's first sixel to its last. (Splitting a pass at its wide gaps so
// that other passes could use them sends no fewer bytes.)
struct Pass {
    int x0 = 0, x1 = 0;  // the target columns it covers
    int first = 0, last = 0;
    uint8_t colour = 0;
};

// Eight bytes of a row as one number, the first byte lowest.
uint64_t Load8(const uint8_t* bytes) {
    return LoadLittle64(bytes);
}

constexpr uint64_t kHighs = 0x8080808080808080;

// The high bit of each byte of v that is not zero.
uint64_t NonZeroBytes(uint64_t v) {
    return (((v & ~kHighs) + ~kHighs) | v) & kHighs;
}

// Where the bytes of row[0, n) that are not zero begin and end: [first, last).
void NonZeroStretch(const uint8_t* row, int n, int& first, int& last) {
    first = 0;
    for (; first + 8 <= n; first += 8) {
        const uint64_t v = Load8(row + first);
        if (v != 0) break;
    }
    while (first < n && row[first] == 0) ++first;
    last = n;
    for (; last - 8 >= first; last -= 8) {
        const uint64_t v = Load8(row + last - 8);
        if (v != 0) {
            last -= std::countl_zero(v) / 8;
            return;
        }
    }
    while (last > first && row[last - 1] == 0) --last;
}

// Calls run(from, to) for each stretch [from, to) of equal bytes of
// row[first, last), left to right; finds where they change eight at a time.
template <typename Run>
void ForEachRun(const uint8_t* row, int first, int last, Run run) {
    int from = first, j = first;
    for (; j + 9 <= last; j += 8) {
        for (uint64_t ends = NonZeroBytes(Load8(row + j) ^ Load8(row + j + 1)); ends != 0;
             ends &= ends - 1) {
            const int end = j + std::countr_zero(ends) / 8 + 1;
            run(from, end);
            from = end;
        }
    }
    for (; j + 1 < last; ++j) {
        if (row[j] == row[j + 1]) continue;
        run(from, j + 1);
        from = j + 1;
    }
    run(from, last);
}

// How many stretches of equal bytes row[first, last) has: a plain loop over
// the changes, which the compiler makes one of many bytes at a time.
int RunCount(const uint8_t* row, int first, int last) {
    int changes = 0;
    for (int j = first; j + 1 < last; ++j) changes += row[j] != row[j + 1];
    return 1 + changes;
}

char* PutNumber(char* p, unsigned n) {
    if (n < 10) {
        *p++ = static_cast<char>('0' + n);
        return p;
    }
    char digits[10];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (length > 0) *p++ = digits[--length];
    return p;
}

// A sixel repeated count times: plainly up to three times (as short as the
// repeat), else as !count.
char* PutRun(char* p, char sixel, int count) {
    if (count <= 3) {
        p[0] = p[1] = p[2] = sixel;
        return p + count;
    }
    *p++ = '!';
    p = PutNumber(p, static_cast<unsigned>(count));
    *p++ = sixel;
    return p;
}

// Room for n more bytes after p, which points into out's written bytes.
// The string grows a step at a time (resizing fills with zeros what it adds),
// within the capacity reserved at the start unless the guess was short.
char* Room(std::string& out, char* p, size_t n) {
    constexpr size_t kStep = 1 << 16;
    const auto at = static_cast<size_t>(p - out.data());
    if (out.size() - at < n) out.resize(at + std::max(n, kStep));
    return out.data() + at;
}

// Sixel gives a colour's channels in whole percent.
unsigned Percent(uint8_t level) {
    return (level * 100u + 127u) / 255u;
}

// The state of one encoding: the colour registers and the selected one.
struct Registers {
    std::array<int, kIndexes> number;        // by colour index; -1 until it is used
    std::array<uint8_t, kIndexes> colour{};  // by register: the colour index
    int used = 0;
    int selected = -1;
};

// Selects the colour's register, numbering the registers as the colours
// first appear.
char* SelectColour(char* p, uint8_t colour, Registers& r) {
    int& number = r.number[colour];
    if (number < 0) {
        number = r.used++;
        r.colour[static_cast<size_t>(number)] = colour;
    }
    if (number == r.selected) return p;
    r.selected = number;
    *p++ = '#';
    return PutNumber(p, static_cast<unsigned>(number));
}

// Defines every register used, in RGB. (xterm paints a band whose colour is
// defined only after the band has begun in the wrong colours: all of them
// come before the first sixel.)
char* DefineColours(char* p, const Registers& r, std::span<const Rgb> palette) {
    for (int number = 0; number < r.used; ++number) {
        const uint8_t colour = r.colour[static_cast<size_t>(number)];
        const Rgb c = colour < palette.size() ? palette[colour] : Rgb{};
        *p++ = '#';
        p = PutNumber(p, static_cast<unsigned>(number));
        std::memcpy(p, ";2;", 3);
        p = PutNumber(p + 3, Percent(c.red));
        *p++ = ';';
        p = PutNumber(p, Percent(c.green));
        *p++ = ';';
        p = PutNumber(p, Percent(c.blue));
    }
    return p;
}

// The bytes of a run of count sixels, as PutRun sends it.
int RunBytes(int count) {
    return count <= 3 ? count : count < 10 ? 3 : count < 100 ? 4 : count < 1000 ? 5 : 6;
}

// The state of one encoding: the map, the band's sixels by colour (bit r is
// band row r) for each used column, the colours in the band, the passes, the
// registers.
struct Encoding {
    const SixelSource& source;
    int width, height;
    ColumnMap map;
    size_t stride = 0;    // used columns
    int most = kIndexes;  // the most colours the picture's indexes can hold
    // Zeroed pages: only the rows of the colours that occur are ever touched.
    ZeroedBytes sixels{};
    std::array<bool, kIndexes> inBand{};
    std::vector<Pass> passes{}, later{};
    Registers registers{};

    uint8_t* Sixels(uint8_t colour) { return sixels.data() + colour * stride; }
};

// Sets the sixels of band rows [y0, y0 + rows); band rows that show the same
// source row are set at once.
//
// Which colours the band holds is marked pixel by pixel only for a picture
// of many colours; with few, every colour it can hold is taken as in the band
// and PutBand passes over those whose sixels are all empty.
template <bool kMark>
void FillRows(Encoding& e, int y0, int rows) {
    const SixelSource& source = e.source;
    for (int r = 0; r < rows;) {
        const int sy = NearestSource(y0 + r, source.height, e.height);
        unsigned mask = 0;
        for (; r < rows && NearestSource(y0 + r, source.height, e.height) == sy; ++r) {
            mask |= 1u << r;
        }
        const uint8_t* line =
            source.indexes.data() + static_cast<size_t>(sy) * static_cast<size_t>(source.width);
        // In locals: the stores, being bytes, could alias anything in e.
        uint8_t* sixels = e.sixels.data();
        bool* inBand = e.inBand.data();
        const size_t stride = e.stride;
        const auto bits = static_cast<uint8_t>(mask);
        if (stride == static_cast<size_t>(source.width)) {
            for (size_t j = 0; j < stride; ++j) {  // every column, once
                sixels[line[j] * stride + j] |= bits;
                if constexpr (kMark) inBand[line[j]] = true;
            }
        } else {
            const int* columns = e.map.source.data();
            for (size_t j = 0; j < stride; ++j) {
                const uint8_t colour = line[columns[j]];
                sixels[colour * stride + j] |= bits;
                if constexpr (kMark) inBand[colour] = true;
            }
        }
    }
}

void FillBand(Encoding& e, int y0, int rows) {
    if (e.most > kFewColours) {
        FillRows<true>(e, y0, rows);
        return;
    }
    FillRows<false>(e, y0, rows);
    std::fill_n(e.inBand.begin(), e.most, true);
}

// The colour whose pass changes most often, for filling the band with: the
// one that takes the most bytes. runs: how often.
uint8_t BusiestColour(Encoding& e, int& runs) {
    runs = 0;
    uint8_t busiest = 0;
    for (const Pass& pass : e.passes) {
        const int n = RunCount(e.Sixels(pass.colour), pass.first, pass.last);
        if (n <= runs) continue;
        runs = n;
        busiest = pass.colour;
    }
    return busiest;
}

// Sends one pass, the line having got to x; returns where it ends.
char* PutPass(Encoding& e, std::string& out, char* p, const Pass& pass, int x) {
    p = Room(out, p,
             kMostColourBytes + kMostRunBytes * static_cast<size_t>(pass.last - pass.first + 1));
    p = SelectColour(p, pass.colour, e.registers);
    if (pass.x0 > x) p = PutRun(p, '?', pass.x0 - x);
    const uint8_t* row = e.Sixels(pass.colour);
    const int* begin = e.map.begin.data();
    ForEachRun(row, pass.first, pass.last, [&](int from, int to) {
        p = PutRun(p, static_cast<char>('?' + row[from]), begin[to] - begin[from]);
    });
    return p;
}

// Sends the band of rows rows: its busiest colour painted over the whole
// band first where that takes fewer bytes than its pass (the other
// colours are painted over it), then lines of passes: each takes, left to
// right, every pass that begins where the line has got to.
char* PutBand(Encoding& e, std::string& out, char* p, int rows) {
    std::vector<Pass>& passes = e.passes;
    passes.clear();
    const int n = static_cast<int>(e.stride);
    for (int c = 0; c < e.most; ++c) {
        if (!e.inBand[static_cast<size_t>(c)]) continue;
        Pass pass;
        pass.colour = static_cast<uint8_t>(c);
        NonZeroStretch(e.Sixels(pass.colour), n, pass.first, pass.last);
        if (pass.first == pass.last) continue;  // not in the band after all
        pass.x0 = e.map.begin[static_cast<size_t>(pass.first)];
        pass.x1 = e.map.begin[static_cast<size_t>(pass.last)];
        passes.push_back(pass);
    }
    if (passes.size() > 1) {
        // A fill takes a selection, a repeat and a carriage return; a pass
        // takes at least a byte a run.
        int runs = 0;
        const uint8_t fill = BusiestColour(e, runs);
        if (runs > 3 + RunBytes(e.width) + 1) {
            p = Room(out, p, kMostColourBytes + kMostRunBytes + 1);
            p = SelectColour(p, fill, e.registers);
            p = PutRun(p, static_cast<char>('?' + (1 << rows) - 1), e.width);
            std::erase_if(passes, [fill](const Pass& pass) { return pass.colour == fill; });
            if (!passes.empty()) *p++ = '$';
        }
    }
    // Left to right, the wider first where two begin together.
    std::sort(passes.begin(), passes.end(), [](const Pass& a, const Pass& b) {
        if (a.x0 != b.x0) return a.x0 < b.x0;
        if (a.x1 != b.x1) return a.x1 > b.x1;
        return a.colour < b.colour;
    });
    while (!passes.empty()) {
        int x = 0;
        e.later.clear();
        for (const Pass& pass : passes) {
            if (pass.x0 < x) {
                e.later.push_back(pass);
                continue;
            }
            p = PutPass(e, out, p, pass, x);
            x = pass.x1;
        }
        passes.swap(e.later);
        if (!passes.empty()) {
            p = Room(out, p, 1);
            *p++ = '$';
        }
    }
    for (int c = 0; c < e.most; ++c) {
        if (!e.inBand[static_cast<size_t>(c)]) continue;
        e.inBand[static_cast<size_t>(c)] = false;
        std::memset(e.Sixels(static_cast<uint8_t>(c)), 0, e.stride);
    }
    return p;
}

// Numbers the registers of the colours shown that the first band did not
// use, in their indexes' order.
void NumberTheRest(Registers& r, const std::array<bool, kIndexes>& shown) {
    for (size_t c = 0; c < shown.size(); ++c) {
        if (!shown[c] || r.number[c] >= 0) continue;
        r.number[c] = r.used;
        r.colour[static_cast<size_t>(r.used++)] = static_cast<uint8_t>(c);
    }
}

// Hands what out holds up to p to the sink, if there is one, and returns
// where the next bytes go: out's start again, its memory kept.
char* HandOn(std::string& out, char* p, ByteSink sink) {
    if (sink == nullptr) return p;
    sink(std::string_view(out.data(), static_cast<size_t>(p - out.data())));
    return out.data();
}

}  // namespace

int NearestSource(int target, int sourceSize, int targetSize) {
    const int64_t s = (int64_t{target} * sourceSize + sourceSize / 2) / targetSize;
    return static_cast<int>(std::min<int64_t>(s, sourceSize - 1));
}

bool AppendSixel(std::string& out, const SixelSource& source, int width, int height,
                 ByteSink sink) {
    if (width < 1 || height < 1 || source.width < 1 || source.height < 1 ||
        source.indexes.size() <
            static_cast<size_t>(source.width) * static_cast<size_t>(source.height)) {
        return false;
    }
    Encoding e{source, width, height, MapColumns(source.width, width)};
    e.stride = e.map.source.size();
    e.sixels.resize(kIndexes * e.stride);
    e.registers.number.fill(-1);
    e.most = MostColours(source.indexes);
    const std::array<bool, kIndexes> shown = ShownColours(source, e.map.source, height, e.most);

    // The header, then room for the colours' definitions, which are known
    // once the first band is: it is moved up to them.
    const size_t start = out.size();
    constexpr size_t kHeaderBytes = 64, kDefinitionBytes = kIndexes * kMostColourBytes;
    // A dithered photograph takes about a byte for three pixels, flat art far
    // less: room for a byte in two, which costs no page that is not written;
    // with a sink, for a piece.
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    out.reserve(start + kHeaderBytes + kDefinitionBytes +
                (sink != nullptr ? std::min(pixels / 2, 2 * kPieceBytes) : pixels / 2));
    out.resize(start + kHeaderBytes + kDefinitionBytes);
    char* p = out.data() + start;
    p += std::snprintf(p, kHeaderBytes, "\x1bPq\"1;1;%d;%d", width, height);
    const size_t definitions = static_cast<size_t>(p - out.data());
    const size_t bands = definitions + kDefinitionBytes;
    p = out.data() + bands;
    for (int y0 = 0; y0 < height; y0 += kBandRows) {
        const int rows = std::min(kBandRows, height - y0);
        if (y0 > 0) {
            p = Room(out, p, 1);
            *p++ = '-';
        }
        FillBand(e, y0, rows);
        p = PutBand(e, out, p, rows);
        if (y0 == 0) {
            // The registers the first band did not number, and every
            // definition in front of the band.
            NumberTheRest(e.registers, shown);
            char* defined = DefineColours(out.data() + definitions, e.registers, source.palette);
            const auto band = static_cast<size_t>(p - (out.data() + bands));
            std::memmove(defined, out.data() + bands, band);
            p = HandOn(out, defined + band, sink);
        } else if (p - out.data() >= static_cast<ptrdiff_t>(kPieceBytes)) {
            p = HandOn(out, p, sink);
        }
    }
    p = Room(out, p, 2);
    *p++ = '\x1b';
    *p++ = '\\';
    out.resize(static_cast<size_t>(p - out.data()));
    return true;
}

}  // namespace imglook
