/*
 * Looks up a colour index in the palettes the matching uses, and gives the escape sequence for a
 * black background.
 */
#include "render/terminal_colours.h"

#include <algorithm>

#include "render/colour_match.h"

namespace imglook {

Rgb TerminalColour(int index) {
    index = std::clamp(index, 0, 255);
    if (index < 16) return Named16Palette().colours[static_cast<size_t>(index)];
    // This palette's entries begin at index 16, so 255 reads entry 239.
    return Cube256Palette().colours[static_cast<size_t>(index - 16)];
}

std::string_view BlackBackground(SymbolColours colours) {
    switch (colours) {
        case SymbolColours::TrueColour:
            // The 0 resets first; 40 precedes the finer black, which replaces it where understood.
            return "\x1b[0;40;48;2;0;0;0m";
        case SymbolColours::Indexed256:
            return "\x1b[0;40;48;5;16m";
        case SymbolColours::Indexed16:
        case SymbolColours::Console:
            break;
    }
    return "\x1b[0;40m";
}

}  // namespace imglook
