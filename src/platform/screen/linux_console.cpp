/*
 * Asks the console driver by ioctl for its font map and palette, keeping no state between calls.
 * The map takes two calls, one for its size and one for its entries, before the search for block
 * characters.
 */
#include "platform/screen/linux_console.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace imglook {

bool HasHalfBlocks(std::span<const ConsoleGlyph> map) {
    static constexpr std::array<uint16_t, 5> kHalfBlocks{0x2580, 0x2584, 0x2588, 0x258C, 0x2590};
    return std::all_of(kHalfBlocks.begin(), kHalfBlocks.end(), [&](uint16_t character) {
        return std::any_of(map.begin(), map.end(),
                           [&](const ConsoleGlyph& g) { return g.character == character; });
    });
}

bool ConsoleHasHalfBlocks(int fd) {
    // Asked with no room first, the console says how many entries its map has.
    unimapdesc map{0, nullptr};
    if (ioctl(fd, GIO_UNIMAP, &map) == 0 && map.entry_ct == 0) return false;
    // ENOMEM with a count is the expected answer to a request with no room; other failures mean no
    // readable map.
    if (errno != ENOMEM || map.entry_ct == 0) return true;
    std::vector<unipair> entries(map.entry_ct);
    map.entries = entries.data();
    if (ioctl(fd, GIO_UNIMAP, &map) != 0) return true;
    std::vector<ConsoleGlyph> glyphs;
    glyphs.reserve(map.entry_ct);
    // The second call writes entry_ct again, so both bounds keep the loop inside the vector.
    for (size_t i = 0; i < map.entry_ct && i < entries.size(); ++i) {
        glyphs.push_back({entries[i].unicode, entries[i].fontpos});
    }
    return HasHalfBlocks(glyphs);
}

std::optional<std::array<Rgb, 16>> ConsoleColourMap(int fd) {
    std::array<unsigned char, 48> map{};
    if (ioctl(fd, GIO_CMAP, map.data()) != 0) return std::nullopt;
    std::array<Rgb, 16> colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        // Three bytes a colour: colour 2 takes bytes 6, 7 and 8.
        colours[i] = {map[3 * i], map[3 * i + 1], map[3 * i + 2]};
    }
    return colours;
}

}  // namespace imglook
