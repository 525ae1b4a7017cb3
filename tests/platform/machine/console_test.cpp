// Print zones, the fit rule, wrapping and scrolling of the text screen.
#include "platform/machine/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/output_channel.h"
#include "platform/run/program.h"
#include "support/run_harness.h"

namespace imglook {
namespace {

// Line and column both count from 1. Column 81 means that the row is full but the cursor has not
// yet moved to the next one.
struct Cursor {
    int line, column;
    bool operator==(const Cursor&) const = default;
};

Cursor CursorNow() {
    return {Console().screen.line, Console().screen.column};
}

// Moves the cursor to column c of line 1 by printing blanks.
void StartAtColumn(int column) {
    ClearScreen();
    // column - 1 blanks: none for column 1, and 80 for column 81, which fills the row without
    // wrapping.
    PrintText(std::string(static_cast<size_t>(column - 1), ' '), PrintEnding::NoAdvance);
}

// Zones start at columns 1, 15, 29, 43 and 57. An advance goes to the next start even from the
// first column of a zone, so 15 leads to 29. From 57 on no zone is left in the row, and the cursor
// goes to the next line.
TEST(Console, ZoneAdvance) {
    struct Case {
        int from;
        Cursor to;
    };
    std::string out;
    for (const Case& c : {Case{1, {1, 15}}, Case{14, {1, 15}}, Case{15, {1, 29}}, Case{28, {1, 29}},
                          Case{43, {1, 57}}, Case{56, {1, 57}}, Case{57, {2, 1}}, Case{70, {2, 1}},
                          Case{81, {2, 1}}}) {
        test::StartConsoleOnly(&out);
        StartAtColumn(c.from);
        PrintText("", PrintEnding::ZoneAdvance);
        EXPECT_EQ(CursorNow(), c.to) << "from column " << c.from;
    }
}

// A number is never split: if its sign place, digits and closing blank do not all fit, it moves to
// the next line. " 123 " takes 5 columns, so from column 76 it ends exactly at 80 and leaves the
// cursor at 81, while from 77 it has only 4 and moves.
TEST(Console, NumbersAndTheFitRule) {
    struct Case {
        int from;
        int16_t value;
        std::string item;
        Cursor after;  // with NoAdvance
    };
    std::string out;
    for (const Case& c : {Case{1, -32768, "-32768 ", {1, 8}}, Case{1, 0, " 0 ", {1, 4}},
                          Case{1, 32767, " 32767 ", {1, 8}}, Case{77, 12345, " 12345 ", {2, 8}},
                          Case{76, 123, " 123 ", {1, 81}}, Case{77, 123, " 123 ", {2, 6}},
                          Case{74, -5, "-5 ", {1, 77}}, Case{81, 1, " 1 ", {2, 4}}}) {
        test::StartConsoleOnly(&out);
        StartAtColumn(c.from);
        // Sends out the blanks that placed the cursor, so that clearing the string leaves the
        // number alone to be compared.
        FlushOutput();
        out.clear();
        PrintInteger(c.value, PrintEnding::NoAdvance);
        FlushOutput();
        EXPECT_EQ(CursorNow(), c.after) << c.value << " from column " << c.from;
        // The move to a new line also shows in the redirected output, as a CR LF before the
        // number.
        const std::string expected = (c.after.line == 2 ? "\r\n" : "") + c.item;
        EXPECT_EQ(out, expected) << c.value << " from column " << c.from;
    }
}

// 80 characters leave the cursor at column 81 of row 1. The line end then moves it down once;
// wrapping at once and then ending the line would leave row 2 empty.
TEST(Console, FullLineThenLineEndLeavesNoEmptyLine) {
    std::string out;
    test::StartConsoleOnly(&out);
    ClearScreen();
    PrintText(std::string(80, 'x'), PrintEnding::EndOfLine);
    PrintText("next", PrintEnding::EndOfLine);
    EXPECT_EQ(ScreenLine(Console().screen, 2), "next");
    EXPECT_EQ(CursorNow(), (Cursor{3, 1}));
}

TEST(Console, LongTextWrapsOnScreenButNotInRedirectedOutput) {
    std::string out;
    test::StartConsoleOnly(&out);
    ClearScreen();
    PrintText(std::string(100, 'y'), PrintEnding::EndOfLine);
    FlushOutput();
    // Redirected text longer than a row gets no line break of its own; just the screen wraps it,
    // 80 and 20.
    EXPECT_EQ(out, std::string(100, 'y') + "\r\n");
    EXPECT_EQ(ScreenLine(Console().screen, 1), std::string(80, 'y'));
    EXPECT_EQ(ScreenLine(Console().screen, 2), std::string(20, 'y'));
    EXPECT_EQ(CursorNow(), (Cursor{3, 1}));
}

TEST(Console, LineEndOnLine24Scrolls) {
    std::string out;
    test::StartConsoleOnly(&out);
    ClearScreen();
    for (int i = 1; i <= 26; ++i) PrintText("line " + std::to_string(i), PrintEnding::EndOfLine);
    EXPECT_EQ(ScreenLine(Console().screen, 1), "line 4");
    EXPECT_EQ(ScreenLine(Console().screen, 23), "line 26");
    EXPECT_EQ(ScreenLine(Console().screen, 24), "");
    // The last row stays blank, as the scrolling happens at row 24.
    EXPECT_EQ(ScreenLine(Console().screen, 25), "");
    EXPECT_EQ(CursorNow(), (Cursor{24, 1}));
}

TEST(Console, ClearBlanksTheScreenAndHomesTheCursor) {
    std::string out;
    test::StartConsoleOnly(&out);
    // Gives the clear something to remove on the screen and to leave untouched in the redirected
    // output.
    PrintText("before", PrintEnding::EndOfLine);
    ClearScreen();
    FlushOutput();
    EXPECT_EQ(ScreenLine(Console().screen, 1), "");
    EXPECT_EQ(CursorNow(), (Cursor{1, 1}));
    EXPECT_EQ(out, "before\r\n") << "the clear is for the screen only";
}

}  // namespace
}  // namespace imglook
