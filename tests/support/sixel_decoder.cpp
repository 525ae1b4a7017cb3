/*
 * Decodes a sixel image strictly, so that a test can compare its pixels with the picture and learn
 * why a stream is malformed. DecodeSixel checks the header, sizes the raster from its attributes,
 * then takes one element at a time until the string terminator. It tracks the column, the band of
 * six rows and the selected register. Pixels store register numbers, which Colour() turns into
 * percentages through the colours defined before painting.
 */
#include "support/sixel_decoder.h"

#include <cctype>

namespace imglook::test {
namespace {

// Reads a decimal number at text[at]; -1 when none is there.
long Number(std::string_view text, size_t& at) {
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return -1;
    long n = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        n = n * 10 + (text[at++] - '0');
        // Stops long before n could overflow, leaving at in the middle of the digits.
        if (n > 1000000) return -1;
    }
    return n;
}

// Numbers separated by ';': as many as there are.
std::vector<long> Numbers(std::string_view text, size_t& at) {
    // There is at least one entry, so callers may read the first unchecked. A missing number
    // counts as -1: ";5" gives -1 and 5.
    std::vector<long> numbers{Number(text, at)};
    while (at < text.size() && text[at] == ';') numbers.push_back(Number(text, ++at));
    return numbers;
}

}  // namespace

std::array<int, 3> InSixelPercent(const Rgb& c) {
    // Adding 127 rounds to the nearest percent: 2 gives 327 / 255 = 1, where plain division would
    // give 0.
    const auto percent = [](uint8_t v) { return (v * 100 + 127) / 255; };
    return {percent(c.red), percent(c.green), percent(c.blue)};
}

std::array<int, 3> DecodedSixel::Colour(int x, int y) const {
    const int r =
        registers[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    // No colour was painted here. Other values are registers that were defined before they could
    // be selected, so the lookup below finds them. x and y must lie within the raster.
    if (r < 0) return {-1, -1, -1};
    return colours.at(r);
}

DecodedSixel DecodeSixel(std::string_view out) {
    DecodedSixel d;
    // Returns what was decoded so far together with the reason.
    const auto fail = [&d](std::string why) {
        d.error = std::move(why);
        return d;
    };
    const size_t begin = out.find("\x1bP");
    if (begin == std::string_view::npos) return fail("no DCS");
    size_t at = begin + 2;
    while (at < out.size() && (std::isdigit(static_cast<unsigned char>(out[at])) || out[at] == ';'))
        ++at;
    if (at >= out.size() || out[at++] != 'q') return fail("no q after the parameters");
    if (at >= out.size() || out[at++] != '"') return fail("no raster attributes");
    const std::vector<long> raster = Numbers(out, at);
    if (raster.size() != 4 || raster[0] != 1 || raster[1] != 1 || raster[2] < 1 || raster[3] < 1)
        return fail("raster attributes not 1;1;width;height");
    d.width = static_cast<int>(raster[2]);
    d.height = static_cast<int>(raster[3]);
    d.registers.assign(static_cast<size_t>(d.width) * static_cast<size_t>(d.height), -1);
    int x = 0, band = 0, selected = -1;
    const auto paint = [&](int sixel, long count) {
        for (long i = 0; i < count; ++i, ++x) {
            // Bit 0 is the top row of the band: bit 2 in band 1 is row 8. Unset bits leave earlier
            // passes' pixels alone, and blank columns may run past the right edge, since only set
            // bits are checked.
            for (int bit = 0; bit < 6; ++bit) {
                if ((sixel >> bit & 1) == 0) continue;
                const int y = band * 6 + bit;
                if (x >= d.width || y >= d.height) return false;
                d.registers[static_cast<size_t>(y) * static_cast<size_t>(d.width) +
                            static_cast<size_t>(x)] = selected;
            }
        }
        return true;
    };
    while (at < out.size()) {
        const size_t element = at;
        const char c = out[at];
        // Painting is the offset of the first element after the definitions, and 0 until that is
        // met. It can't be 0 once set, as the header lies before it.
        const bool painting = d.painting > 0;
        if (!painting && c != '#') d.painting = element - begin;
        if (c == '\x1b') {
            // A good image ends here, and bytes after the terminator are not looked at.
            if (at + 1 >= out.size() || out[at + 1] != '\\') return fail("ESC but no ST");
            return d;
        }
        ++at;
        // The 64 characters from '?' to '~' stand for the values 0 to 63, one bit for each of six
        // rows.
        if (c >= '?' && c <= '~') {
            if (selected < 0) return fail("a sixel before any colour");
            if (!paint(c - '?', 1)) return fail("a pixel outside the raster");
        } else if (c == '!') {
            const long count = Number(out, at);
            if (count <= 0) return fail("a repeat of no count");
            if (at >= out.size() || out[at] < '?' || out[at] > '~')
                return fail("a repeat of no sixel");
            if (selected < 0) return fail("a sixel before any colour");
            if (!paint(out[at++] - '?', count)) return fail("a pixel outside the raster");
        } else if (c == '#') {
            const std::vector<long> n = Numbers(out, at);
            if (n[0] < 0) return fail("a colour without a number");
            const int r = static_cast<int>(n[0]);
            // A definition such as #3;2;100;0;0 sets register 3 to full red, and also selects it
            // below.
            if (n.size() == 5) {
                if (painting) return fail("a colour defined once painting has begun");
                if (n[1] != 2) return fail("a colour not in RGB");
                if (d.colours.contains(r)) return fail("a register defined twice");
                for (size_t i = 2; i < 5; ++i) {
                    if (n[i] < 0 || n[i] > 100) return fail("a channel outside 0-100");
                }
                d.colours[r] = {static_cast<int>(n[2]), static_cast<int>(n[3]),
                                static_cast<int>(n[4])};
            } else if (n.size() != 1) {
                return fail("a colour of neither 1 nor 5 parameters");
            } else if (!d.colours.contains(r)) {
                return fail("an undefined register selected");
            } else {
                // Selecting a defined register ends the definitions even before a sixel follows.
                // Only such selections count as passes.
                if (!painting) d.painting = element - begin;
                ++d.passes;
            }
            selected = r;
        } else if (c == '$') {
            // Returns to the left edge of the same band, so that another colour can be laid over
            // it; '-' moves on to the next band.
            x = 0;
            ++d.lines;
        } else if (c == '-') {
            x = 0;
            ++band;
            ++d.lines;
        } else {
            return fail(std::string("an unexpected byte ") + std::to_string(c & 0xFF));
        }
    }
    return fail("no string terminator");
}

}  // namespace imglook::test
