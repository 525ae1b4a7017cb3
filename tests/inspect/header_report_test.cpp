// The header report as a user sees it: on the text screen and as redirected
// standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspect/inspect_file.h"
#include "pcx_writer.h"
#include "platform/os/output_channel.h"
#include "platform/run/program.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

using test::InProcessRun;
using test::RunInProcess;
using test::TempDir;

// Cuts at each CR LF pair, so a lone CR or LF stays inside its line. A closing CR LF adds no empty
// last element, while text after the last pair is kept: "a\r\n\r\nb" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& output) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = output.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(output.substr(start, end - start));
    }
    if (start < output.size()) lines.push_back(output.substr(start));
    return lines;
}

// The report of a header as redirected output, line by line, and the screen after it.
struct Report {
    // Kept without CR LF but with trailing blanks, so that substr offsets and line lengths match
    // what was printed.
    std::vector<std::string> lines;
    TextScreen screen;
};

// Prints the report straight from a header, with no file, no program run and no key wait, which
// lets a test use values and names that no card file has.
Report ReportOf(const PcxHeader& header, const std::string& name) {
    std::string output;
    test::StartConsoleOnly(&output);
    ClearScreen();
    PrintHeaderReport(header, name);
    // The string is split only after the flush, or text still waiting in the output channel would
    // be missing from the lines.
    FlushOutput();
    return {SplitLines(output), Console().screen};
}

// Numbers carry a place for the sign in front and a blank behind, which is why most lines end in a
// blank. The manufacturer code is the exception: byte 10 is printed as hexadecimal A. Other tests
// index into this layout: 5 and 6 are the corner lines, 7 the resolutions, 8 to 10 the palette, 11
// "Reserved:".
const std::vector<std::string> kWorkedExample = {
    "File: SUNSET.PCX",
    "Manufacturer code:          A",
    "Version number:              5 ",
    "Encoding number:             1 ",
    "Bits per Pixel:              1 ",
    "Xmin, Ymin:    0             0 ",
    "Xmax, Ymax:    639           479 ",
    "Resolutions Horizonal, Vertical:           640           480 ",
    "Palette values:  0  0  0  0  0  170  0  170  0  0  170  170  170  0  0  170  0 ",
    " 170  170  85  0  170  170  170  85  85  85  85  85  255  85  255  85  85  255 ",
    " 255  255  85  85  255  85  255  255  255  85  255  255  255 ",
    "Reserved:      0 ",
    "Number of color planes:      4 ",
    "Bytes per line:              80 ",
    "Palette type:                1 ",
    "Hit a key to display the file....",
};

// One run is compared twice: byte for byte as redirected output, then row by row on the screen,
// where the trailing blanks can not be seen.
TEST(HeaderReport, WorkedExampleOnScreenAndRedirected) {
    TempDir dir;
    dir.Write("sunset.pcx", TestCardFile(480));
    test::ScopedChdir here(dir.path());
    const InProcessRun run = RunInProcess(" sunset.pcx");  // input ends at the key wait
    EXPECT_EQ(run.status, 0);

    std::string expected;
    for (const auto& line : kWorkedExample) expected += line + "\r\n";
    EXPECT_EQ(run.output, expected);

    for (size_t i = 0; i < kWorkedExample.size(); ++i) {
        std::string line = kWorkedExample[i];
        // Screen rows are compared without trailing blanks, so they are cut here too. On a line of
        // blanks alone the search gives npos, and npos + 1 is 0, which erases the whole line.
        line.erase(line.find_last_not_of(' ') + 1);
        EXPECT_EQ(ScreenLine(run.screen, static_cast<int>(i) + 1), line) << "line " << i + 1;
    }
    EXPECT_EQ(ScreenLine(run.screen, 17), "");
    // Sixteen lines, each with its line end, leave the cursor at the start of row 17.
    EXPECT_EQ(run.screen.line, 17);
    EXPECT_EQ(run.screen.column, 1);
}

// Print zones are 14 columns wide and start at columns 1, 15, 29 and so on. A value must start at
// its zone whatever its sign or number of digits, so the extremes of a 16-bit word are tried.
TEST(HeaderReport, ValuesStandInTheirZones) {
    PcxHeader h = StandardHeader(480);
    h.xMin = -32768;
    const Report r = ReportOf(h, "X");
    const std::string& xmin = r.lines[5];
    EXPECT_EQ(xmin.substr(14, 6), "-32768") << "minus in column 15, digits from 16";
    // "-32768 " fills columns 15 to 21, still inside its zone, so the next value moves on to
    // column 29, which is offset 28 here.
    EXPECT_EQ(xmin.substr(28, 2), " 0") << "yMin still starts in column 29";

    h.xMin = -1;
    h.xMax = 32767;
    const Report words = ReportOf(h, "X");
    // A minus takes the sign place in column 15. The positive 32767 below leaves a blank there, so
    // the digits of both start in column 16.
    EXPECT_EQ(words.lines[5].substr(14, 3), "-1 ");
    EXPECT_EQ(words.lines[6].substr(14, 7), " 32767 ");
}

// "File: " takes 6 columns, so a name of 74 just fills the row of 80. One of 75 would need 81 and
// moves whole to the next row. A name of 80 fills that row without leaving an empty one after it,
// and one of 85 wraps its last 5 letters.
TEST(HeaderReport, LongNamesMoveTheReportDown) {
    struct Case {
        size_t length;
        std::vector<std::string> screenStart;  // first screen lines
    };
    const std::string n74(74, 'N'), n75(75, 'N'), n80(80, 'N'), n85(85, 'N');
    const std::vector<Case> cases = {
        {74, {"File: " + n74, "Manufacturer code:          A"}},
        {75, {"File:", n75, "Manufacturer code:          A"}},
        {80, {"File:", n80, "Manufacturer code:          A"}},
        {85, {"File:", n80, "NNNNN", "Manufacturer code:          A"}},
    };
    for (const auto& c : cases) {
        // The name goes to the report directly, so its length is not bound by what can be opened
        // as a file.
        const Report r = ReportOf(StandardHeader(480), std::string(c.length, 'N'));
        for (size_t i = 0; i < c.screenStart.size(); ++i) {
            EXPECT_EQ(ScreenLine(r.screen, static_cast<int>(i) + 1), c.screenStart[i])
                << "name of " << c.length << ", line " << i + 1;
        }
    }
}

// A value that does not fit in 80 columns starts a new line. The label and its blank take 16
// columns and a 0 takes 3, so the first line holds 21 values (16 + 63 = 79), the second 26 (78)
// and the third the last one (3). With 255 at 5 columns the lines hold 12, 16, 16 and 4 values;
// with 99 at 4 columns they hold 16, 20 and 12.
TEST(HeaderReport, PaletteLineLengths) {
    struct Case {
        uint8_t value;
        std::vector<size_t> lengths;
    };
    for (const Case& c :
         {Case{0, {79, 78, 3}}, Case{255, {76, 80, 80, 20}}, Case{99, {80, 80, 48}}}) {
        PcxHeader h = StandardHeader(480);
        h.colorMap.fill(c.value);
        const Report r = ReportOf(h, "X");
        std::vector<size_t> lengths;
        // The palette starts at index 8, after the eight lines from the name to the resolutions.
        for (size_t i = 8; i < 8 + c.lengths.size(); ++i) lengths.push_back(r.lines[i].size());
        EXPECT_EQ(lengths, c.lengths) << "all " << int{c.value};
        // The line after the expected ones must be the next field, or a surplus palette line would
        // go unnoticed.
        EXPECT_EQ(r.lines[8 + c.lengths.size()].substr(0, 10), "Reserved: ");
    }
}

// Cuts the file inside the colour map. The map starts at byte 16, so 40 bytes hold its first 24
// entries; entry 24 and every field behind the map must read as 0.
TEST(HeaderReport, ShortFilesReadAsZeros) {
    TempDir dir;
    auto card = TestCardFile(480);
    const std::vector<uint8_t> forty(card.begin(), card.begin() + 40);
    const std::string path = dir.Write("short.pcx", forty);
    const InProcessRun run = RunInProcess(" " + path, "k");
    EXPECT_EQ(run.status, 0);
    // Read after the run has ended: the header is program state that stays until then.
    const PcxHeader& h = Facts().header;
    EXPECT_EQ(h.vRes, 480);
    for (size_t i = 24; i < 48; ++i) EXPECT_EQ(h.colorMap[i], 0) << "colour byte " << i;
    // The last byte in the file, at offset 39, so the zeros start no earlier than they should.
    EXPECT_EQ(h.colorMap[23], 170);
    EXPECT_EQ(h.reserved, 0);
    EXPECT_EQ(h.colorPlanes, 0);
    EXPECT_EQ(h.bytesPerLine, 0);
    EXPECT_EQ(h.paletteType, 0);
    EXPECT_NE(run.output.find("Bytes per line:              0 \r\n"), std::string::npos);
}

TEST(HeaderReport, OnlyFirstByteTenIsAPcxFile) {
    TempDir dir;
    // -1 stands for an empty file, whose first byte then reads as something other than 10. 9 and
    // 11 are the neighbours of 10, and 138 is 10 with the top bit set, which a 7-bit comparison
    // would let through.
    for (int first : {-1, 0, 9, 11, 138}) {
        std::vector<uint8_t> bytes = TestCardFile(480);
        if (first < 0)
            bytes.clear();
        else
            bytes[0] = static_cast<uint8_t>(first);
        const std::string path = dir.Write("f.pcx", bytes);
        const InProcessRun run = RunInProcess(" " + path);
        EXPECT_EQ(run.status, 2) << first;
        EXPECT_EQ(run.output, "This is not a PCX file!\r\n") << first;
        EXPECT_EQ(ScreenLine(run.screen, 1), "This is not a PCX file!") << "no clear first";
    }
}

// A header is accepted on its first byte alone. The report is still printed in full with zeros,
// and only then does the run end with status 3, which differs from the 2 of a file that is no PCX
// file.
TEST(HeaderReport, AllZeroButTheFirstByte) {
    TempDir dir;
    std::vector<uint8_t> bytes(128, 0);
    bytes[0] = 10;
    const std::string path = dir.Write("z.pcx", bytes);
    const InProcessRun run = RunInProcess(" " + path, "k");
    EXPECT_EQ(run.status, 3) << "vertical resolution 0: can not be displayed";
    const auto lines = SplitLines(run.output);
    EXPECT_EQ(lines[1], "Manufacturer code:          A");
    // The label ends in column 32, inside the third zone, so the values go to the zones at columns
    // 43 and 57.
    EXPECT_EQ(lines[7], "Resolutions Horizonal, Vertical:           0             0 ");
}

// Blanks before the name are dropped, but the two inside it belong to it, so the tail is not split
// into arguments. The name is reported in capitals.
TEST(HeaderReport, InnerBlanksStayInTheName) {
    TempDir dir;
    dir.Write("A.PCX  B", TestCardFile(350));
    test::ScopedChdir here(dir.path());
    const InProcessRun run = RunInProcess("  a.pcx  b", "k");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(SplitLines(run.output)[0], "File: A.PCX  B");
}

TEST(HeaderReport, RedirectedInputEndingBeforeTheKey) {
    // The end of input ends the run at the key wait: no picture is shown, so
    // the report still stands on the text screen, line for line.
    TempDir dir;
    dir.Write("card.pcx", TestCardFile(480));
    test::ScopedChdir here(dir.path());
    const InProcessRun run = RunInProcess(" card.pcx", "");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.ends_with("Hit a key to display the file....\r\n"));
    const std::vector<std::string> lines = SplitLines(run.output);
    // The card has the same header as the worked example, so only the name differs and the number
    // of lines is equal. A mismatch stops the test before the loop compares rows.
    ASSERT_EQ(lines.size(), kWorkedExample.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        line.erase(line.find_last_not_of(' ') + 1);
        EXPECT_EQ(ScreenLine(run.screen, static_cast<int>(i) + 1), line) << "line " << i + 1;
    }
    // The file on disk is card.pcx; the report shows the name in capitals.
    EXPECT_EQ(ScreenLine(run.screen, 1), "File: CARD.PCX");
}

}  // namespace
}  // namespace imglook
