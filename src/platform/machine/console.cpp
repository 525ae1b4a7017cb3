/*
 * Keeps the text screen as cells and a cursor and passes each change on to the terminal, the
 * redirected output or both. Printed items go through PrintItem, which applies the line fit and
 * the print zones and hands pieces to PutText; WriteDirect skips those rules. The cells and cursor
 * change in every mode, but in a graphics mode nothing is written to the terminal: a flag is set
 * instead, which the presenter collects through TakeGraphicsTextChanged.
 */
#include "platform/machine/console.h"

#include <algorithm>
#include <string>

#include "platform/machine/adapter.h"
#include "platform/machine/console_state.h"
#include "platform/os/output_channel.h"
#include "platform/os/terminal_settings.h"
#include "util/sequences.h"
#include "util/utf8.h"

namespace imglook {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kLastZoneStart = 57;  // a zone advance from column 57 on ends the line

void BlankLine(TextScreen& s, int line) {
    s.cells[static_cast<size_t>(line - 1)].fill(' ');
}

// In a graphics mode the text lands on the picture; the presenter shows it.
void WriteToTerminal(ConsoleState& c, std::string_view bytes) {
    if (!ModeFacts(CurrentVideoMode()).graphics)
        ChannelWrite(RunOutputs().terminal, bytes);
    else
        c.graphicsTextChanged = true;
}

// Moves the cursor to column 1 of the next line, scrolling lines 1 to 24 up
// when it is on line 24.
void AdvanceLine(TextScreen& s) {
    s.column = 1;
    if (s.line < kPrintLines) {
        ++s.line;
        return;
    }
    for (int l = 1; l < kPrintLines; ++l) {
        s.cells[static_cast<size_t>(l - 1)] = s.cells[static_cast<size_t>(l)];
    }
    BlankLine(s, kPrintLines);
}

// Puts text at the cursor, byte by byte as the screen counts them: a byte
// past column 80 goes to the next line. A line's piece goes at once.
void PutText(ConsoleState& console, std::string_view text, bool redirectToo) {
    TextScreen& s = console.screen;
    // Empty text does not make the screen count as used.
    console.screenUsed = console.screenUsed || !text.empty();
    while (!text.empty()) {
        // The wrap waits until another byte arrives, so a line of exactly 80 bytes does not scroll
        // early. Its line end goes only to the terminal; the redirected output gets the text
        // unbroken.
        if (s.column > kScreenColumns) {
            AdvanceLine(s);
            WriteToTerminal(console, kLineEnd);
        }
        // At column 78 the piece is at most 3 bytes, for columns 78 to 80, and the cursor then
        // rests on column 81.
        const std::string_view piece = text.substr(0, size_t(kScreenColumns + 1 - s.column));
        std::copy(piece.begin(), piece.end(),
                  s.cells[static_cast<size_t>(s.line - 1)].begin() + (s.column - 1));
        s.column += static_cast<int>(piece.size());
        WriteToTerminal(console, piece);
        if (redirectToo) ChannelWrite(RunOutputs().redirect, piece);
        text.remove_prefix(piece.size());
    }
}

void EndLine(ConsoleState& c) {
    c.screenUsed = true;
    AdvanceLine(c.screen);
    WriteToTerminal(c, kLineEnd);
    ChannelWrite(RunOutputs().redirect, kLineEnd);
}

void PrintItem(std::string_view item, PrintEnding ending) {
    ConsoleState& p = Console();
    TextScreen& s = p.screen;
    const int columnsLeft = kScreenColumns + 1 - s.column;
    // An item that does not fit in the rest of the line starts a new one: at column 75 there is
    // room for 6 bytes, so 7 move down. At column 1 a new line would gain nothing, so a longer
    // item simply wraps.
    if (s.column != 1 && static_cast<int>(item.size()) > columnsLeft) EndLine(p);
    const std::span<const uint8_t> bytes = BytesOf(item);
    // The screen counts bytes, but a character of several that would
    // straddle column 80 goes whole to the next line; a run of single bytes
    // goes at once.
    size_t start = 0;
    for (size_t i = 0; i < item.size();) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const size_t length = CharacterAtStart(bytes.subspan(i), Session().utf8Terminal).length;
        PutText(p, item.substr(start, i - start), true);
        // A character of 3 bytes at column 79 would reach 81, so the cursor is put behind column
        // 80 and the next PutText wraps before storing it. At column 78 it still fits.
        if (s.column > 1 && s.column + static_cast<int>(length) - 1 > kScreenColumns) {
            s.column = kScreenColumns + 1;
        }
        PutText(p, item.substr(i, length), true);
        i += length;
        start = i;
    }
    PutText(p, item.substr(start), true);
    switch (ending) {
        case PrintEnding::NoAdvance:
            break;
        case PrintEnding::EndOfLine:
            EndLine(p);
            break;
        case PrintEnding::ZoneAdvance: {
            // Zones start at columns 1, 15, 29, 43 and 57. From column 56 one blank leads to 57;
            // from column 57 the next start would be 71, so the line ends instead.
            const int nextZone = ((s.column - 1) / kZoneWidth + 1) * kZoneWidth + 1;
            if (nextZone > kLastZoneStart) {
                EndLine(p);
            } else {
                PutText(p, std::string(size_t(nextZone - s.column), ' '), true);
            }
            break;
        }
    }
}

}  // namespace

ConsoleState& Console() {
    static ConsoleState state;
    return state;
}

void ResetConsole() {
    Console() = ConsoleState{};
    BlankScreen(Console().screen);
}

void BlankScreen(TextScreen& s) {
    for (int l = 1; l <= kScreenLines; ++l) BlankLine(s, l);
    s.line = 1;
    s.column = 1;
}

void ClearScreen() {
    ConsoleState& c = Console();
    c.screenUsed = true;
    BlankScreen(c.screen);
    // The cells are blanked in any case; only the escape sequence depends on the terminal setting.
    if (!Session().escapesForbidden) WriteToTerminal(c, kClearTerminal);
}

void TextScreenModeSwitched() {
    ConsoleState& c = Console();
    c.screenUsed = true;
    c.graphicsTextChanged = false;
    BlankScreen(c.screen);
}

bool ScreenUsed() {
    return Console().screenUsed;
}

bool TakeGraphicsTextChanged() {
    ConsoleState& c = Console();
    const bool changed = c.graphicsTextChanged;
    c.graphicsTextChanged = false;
    return changed;
}

void PrintText(std::string_view text, PrintEnding ending) {
    PrintItem(text, ending);
}

void PrintInteger(int16_t value, PrintEnding ending) {
    // Widened first, because -32768 has no positive counterpart in 16 bits. A blank takes the
    // place of the minus sign and another follows the number, so 42 prints as " 42 ".
    const int wide = value;
    std::string item = wide < 0 ? "-" : " ";
    item += std::to_string(wide < 0 ? -wide : wide);
    item += ' ';
    PrintItem(item, ending);
}

void WriteDirect(std::string_view text) {
    ConsoleState& p = Console();
    // Redirected text goes out unchanged, and the kept screen and its cursor do not move.
    if (!Session().outputIsTerminal) {
        ChannelWrite(RunOutputs().redirect, text);
        return;
    }
    for (char c : text) {
        if (c == '\r') {
            p.screen.column = 1;
            WriteToTerminal(p, "\r");
        } else if (c == '\n') {
            // AdvanceLine returns to column 1, but a line feed alone keeps its column, so the
            // column is put back.
            const int column = p.screen.column;
            AdvanceLine(p.screen);
            p.screen.column = column;
            WriteToTerminal(p, "\n");
        } else {
            PutText(p, std::string_view(&c, 1), false);
        }
    }
}

std::string ScreenLine(const TextScreen& screen, int line, bool keepTrailing) {
    const auto& row = screen.cells[static_cast<size_t>(line - 1)];
    std::string text(row.begin(), row.end());
    for (char& c : text) {
        // Cells that were never blanked hold zeros, which read as blanks here.
        if (c == '\0') c = ' ';
    }
    // On a blank line nothing is found, and npos + 1 wraps to 0, so the whole text is erased.
    if (!keepTrailing) text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace imglook
