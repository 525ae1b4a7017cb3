// The 80x25 text screen with its cursor and print zones. The screen is kept in
// memory and every change is written through to the terminal; when standard
// output is not the terminal, it gets the same text with CR LF line ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace imglook {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenLines = 25;
inline constexpr int kPrintLines = 24;  // line 25 is only ever blanked
inline constexpr int kZoneWidth = 14;

// Lines and columns count from 1. Column 81 means the cursor waits behind
// column 80 for the next character or line end.
struct TextScreen {
    std::array<std::array<char, kScreenColumns>, kScreenLines> cells{};
    int line = 1;
    int column = 1;
};

enum class PrintEnding : uint8_t { ZoneAdvance, NoAdvance, EndOfLine };

// Every cell blank, the cursor on line 1, column 1.
void BlankScreen(TextScreen& screen);

void ClearScreen();

// The adapter switched modes: the text screen is blank, and counts as used.
void TextScreenModeSwitched();

// Whether anything was shown on the screen in this run.
bool ScreenUsed();

// Whether text was written on the graphics screen since this was last asked,
// for the presenter to show it.
bool TakeGraphicsTextChanged();
void PrintText(std::string_view text, PrintEnding ending);
void PrintInteger(int16_t value, PrintEnding ending);

// Text written straight to standard output, bypassing print zones and the fit
// rule: CR returns to column 1, LF moves down a line. When standard output is
// the screen, the characters land on it at the cursor.
void WriteDirect(std::string_view text);

// Line n of the screen (1 to 25) as it stands, without trailing blanks unless
// keepTrailing is set.
std::string ScreenLine(const TextScreen& screen, int line, bool keepTrailing = false);

}  // namespace imglook
