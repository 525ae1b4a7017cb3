/*
 * Turns the text screen into one string of output, its empty lines skipped, with line ends or with
 * cursor moves.
 */
#include "platform/screen/text_screen_drawing.h"

#include <algorithm>

#include "util/sequences.h"

namespace imglook {

std::string PlainLines(const TextScreen& screen) {
    std::string out;
    for (int line = 1; line <= kScreenLines; ++line) {
        const std::string text = ScreenLine(screen, line);
        if (!text.empty()) out += text + "\r\n";
    }
    return out;
}

std::string TextScreenDrawing(const TextScreen& screen) {
    std::string out(kClearTerminal);
    for (int line = 1; line <= kScreenLines; ++line) {
        const std::string text = ScreenLine(screen, line);
        if (!text.empty()) out += CursorTo(line - 1, 0) + text;
    }
    // Screen positions count from 1, CursorTo's from 0; a column past the last is drawn at the
    // last.
    return out + CursorTo(screen.line - 1, std::min(screen.column, kScreenColumns) - 1);
}

}  // namespace imglook
