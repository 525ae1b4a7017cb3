// The two colours and split of a symbol cell, among a terminal's palettes:
// the glyphs a cell may take, the choice, and what a drawing remembers of the
// cells it has chosen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/colour_match.h"
#include "util/rgb.h"

namespace imglook {

// Which glyphs draw a cell: bit m set when the split m (bit q of m: quadrant
// q in the foreground colour, 0 upper left, 1 upper right, 2 lower left, 3
// lower right) has a glyph. A space (split 0) is always there.
using CellSplits = uint16_t;
inline constexpr CellSplits kAllSplits = 0xFFFF;                // the quadrant symbols
inline constexpr CellSplits kHalfSplits = 1 | 1 << 3 | 1 << 12  // space, upper, lower,
                                          | 1 << 5 | 1 << 10    // left, right half
                                          | 1 << 15;            // full block
inline constexpr CellSplits kSpacesOnly = 1;

// A cell as drawn: positions in the foreground and background palettes, and
// the split. A cell of one colour is split 0, in the background colour, when
// the background palette has it.
struct CellChoice {
    uint8_t foreground = 0, background = 0;
    uint8_t split = 0;
};

// A cell met before: its quadrants, the splits it was chosen from (0 while
// the place is empty) and its choice.
inline constexpr unsigned kChosenBits = 15;
struct ChosenCell {
    std::array<Rgb, 4> quadrants{};
    CellSplits splits = 0;
    CellChoice choice;
};

// The palettes of a drawing's cells, foreground and background, the colours
// met as perceived (the cells' quadrants and means, the mixes of two colours
// in a cell), and the cells chosen, in 2^kChosenBits places by their
// quadrants, as a cell met again is chosen again.
struct CellMatch {
    PaletteMatch foreground, background;
    bool samePalette = true;  // the background's is the foreground's
    PerceivedCache perceived;
    std::vector<ChosenCell> chosen;
    // With palettes of few colours, every mix of two in a cell as perceived
    // and its hue (MixedLooks); else empty.
    std::vector<LookAndHue> mixes;

    PaletteMatch& Background() { return samePalette ? foreground : background; }
};

// Without a background palette, the foreground's serves both.
CellMatch MatchCells(TerminalPalette foreground,
                     std::optional<TerminalPalette> background = std::nullopt);

// The colours and split nearest the cell's four quadrants, and nearest their
// mean too, so that a colour between two of the palette's is shown as a mix of
// both in the cell (a dither within the cell) where that looks nearer. Passes
// over the pairs and splits that cannot cost less than the best so far, and
// remembers the colours perceived and the cells chosen; the choice is the
// first of the least cost among every pair and split (render/cell_scoring.h).
CellChoice ChooseCell(const std::array<Rgb, 4>& quadrants, CellMatch& match, CellSplits splits);

}  // namespace imglook
