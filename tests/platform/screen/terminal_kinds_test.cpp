// The cell size from IMGLOOK_CELL and what else tells it, and whole runs at
// the terminals that take less than most: the Linux console, a dumb terminal,
// and a terminal in an 8-bit locale, each judged by the bytes it is sent.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "pcx_writer.h"
#include "platform/os/tmux_client.h"
#include "platform/screen/cell_size.h"
#include "platform/screen/linux_console.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

using test::PtyOptions;
using test::PtySession;

// An x or X between the numbers gives a cell in whole pixels, a colon gives only a shape, for
// which fractions are allowed. An empty text is valid and yields zeros, which stand for no
// setting. Signs, blanks, units and a third number are refused.
TEST(CellSize, SettingParsed) {
    struct Case {
        const char* text;
        bool valid;
        // Left empty for a text that is refused, where it is not looked at.
        CellSetting setting;
    };
    // Pixel sides run up to 512. The large numbers probe the conversion: 2147483648 is one more
    // than a 32-bit int holds, and 4294967306 is 2^32 + 10, which would pass for a good 10 if it
    // were cut to 32 bits. For a shape only the ratio is limited, so 999999999999 on both sides is
    // 1:1 and passes, while 3:1 and 1:9 are too far from any cell.
    for (const Case& c : {
             Case{"", true, {0, 0, false}},
             Case{"10x23", true, {10, 23, false}},
             Case{"10X23", true, {10, 23, false}},
             Case{"1:2.3", true, {1, 2.3, true}},
             Case{"0.45:1", true, {0.45, 1, true}},
             Case{"9:20", true, {9, 20, true}},
             Case{"10x", false, {}},
             Case{"x23", false, {}},
             Case{"0x23", false, {}},
             Case{"10x0", false, {}},
             Case{"10x2000", false, {}},
             Case{"10.5x23", false, {}},
             Case{"10x23px", false, {}},
             Case{"-10x23", false, {}},
             Case{"1:0", false, {}},
             Case{"3:1", false, {}},
             Case{"1:9", false, {}},
             Case{"1:2:3", false, {}},
             Case{"1..2:3", false, {}},
             Case{"wide", false, {}},
             Case{"10 x 23", false, {}},
             // Sides too large for any cell, however large for an int.
             Case{"512x512", true, {512, 512, false}},
             Case{"513x20", false, {}},
             Case{"2147483647x20", false, {}},
             Case{"2147483648x20", false, {}},
             Case{"20x2147483648", false, {}},
             Case{"4294967306x20", false, {}},
             Case{"999999999999x20", false, {}},
             Case{"20x999999999999", false, {}},
             Case{"9999999999999x20", false, {}},
             Case{"999999999999:999999999999", true, {999999999999, 999999999999, true}},
             Case{"0.0000000001:0.0000000001", true, {1e-10, 1e-10, true}},
             Case{"1:999999999999", false, {}},
         }) {
        const std::optional<CellSetting> got = CellSettingNamed(c.text);
        ASSERT_EQ(got.has_value(), c.valid) << c.text;
        // A refused text has no value to read, and its refusal has just been checked.
        if (!got) continue;
        // Compared as doubles within rounding, since shapes such as 2.3 or 1e-10 have no exact
        // binary form.
        EXPECT_DOUBLE_EQ(got->width, c.setting.width) << c.text;
        EXPECT_DOUBLE_EQ(got->height, c.setting.height) << c.text;
        EXPECT_EQ(got->shapeOnly, c.setting.shapeOnly) << c.text;
    }
}

// The first source that knows a cell decides: the setting in pixels, the terminal's reply, the
// usual cell, then the fallback. A shape is no cell of its own; it takes the height from the best
// of the other sources and works out the width from it.
TEST(CellSize, SettledInOrder) {
    struct Case {
        const char* what;
        CellSetting setting;
        // A pair of zeros means that this source knows nothing.
        std::pair<int, int> told, usual, cell;
    };
    const CellSetting none;
    // The width from a shape is height times width over height of the shape, rounded: 1:2 at
    // height 15 gives 7.5 and so 8, 1:2.3 at height 23 gives 10, and 1:2 at the fallback's height
    // of 18 gives 9. Very large and very small numbers must come out the same as their ratio, so
    // 1e-10:2e-10 gives 8x15 again.
    for (const Case& c : {
             Case{"the setting first", {10, 23, false}, {7, 15}, {10, 19}, {10, 23}},
             Case{"then the terminal's word", none, {7, 15}, {10, 19}, {7, 15}},
             Case{"then a known terminal's usual cell", none, {0, 0}, {10, 19}, {10, 19}},
             Case{"else about 1:2.25", none, {0, 0}, {0, 0}, kFallbackCell},
             Case{"a shape keeps the terminal's height", {1, 2, true}, {7, 15}, {0, 0}, {8, 15}},
             Case{"a shape over the usual cell", {1, 2.3, true}, {0, 0}, {10, 23}, {10, 23}},
             Case{"a shape over the fallback", {1, 2, true}, {0, 0}, {0, 0}, {9, 18}},
             Case{"a shape of large numbers",
                  {999999999999, 999999999999, true},
                  {7, 15},
                  {0, 0},
                  {15, 15}},
             Case{"a shape of small numbers", {1e-10, 2e-10, true}, {7, 15}, {0, 0}, {8, 15}},
         }) {
        EXPECT_EQ(SettledCell(c.setting, c.told, c.usual), c.cell) << c.what;
    }
}

// A cell measured as window pixels over cells can only come out too large, since pixels left over
// at the edge are counted in. The smallest measure so far is therefore the closest one, and a
// measure of zeros tells nothing and leaves the known cell alone.
TEST(CellSize, KeptAcrossResizesTheLeastMeasured) {
    struct Case {
        const char* what;
        std::pair<int, int> known, measured, kept;
    };
    // In the window with slack 476 / 79 gives 6, but 100 / 7 gives 14 for rows that are 13 high;
    // the known 13 has to stay.
    for (const Case& c : {
             Case{"the first measure", {0, 0}, {6, 13}, {6, 13}},
             // xterm shrunk to 7 rows of 13 pixels in 100 pixels, 79
             // columns of 6 in 476.
             Case{"a window with slack", {6, 13}, {476 / 79, 100 / 7}, {6, 13}},
             Case{"a smaller font", {6, 13}, {5, 10}, {5, 10}},
             Case{"no pixels for a moment", {6, 13}, {0, 0}, {6, 13}},
             Case{"nothing yet", {0, 0}, {0, 0}, {0, 0}},
         }) {
        EXPECT_EQ(KeptCell(c.known, c.measured), c.kept) << c.what;
    }
}

TEST(LinuxConsole, HalfBlocksWhereTheFontHasThemAll) {
    // Each entry is a code point and its place in the font. The first five are the upper half,
    // lower half, full, left half and right half block; the letter is there as something to be
    // passed over.
    const std::vector<ConsoleGlyph> all{{0x2580, 223}, {0x2584, 220}, {0x2588, 219},
                                        {0x258C, 221}, {0x2590, 222}, {0x41, 65}};
    struct Case {
        const char* what;
        std::vector<ConsoleGlyph> map;
        bool halves;
    };
    std::vector<ConsoleGlyph> noRight = all;
    // Takes out index 4, the right half block U+2590, so this depends on the order of the list
    // above.
    noRight.erase(noRight.begin() + 4);
    for (const Case& c : {
             Case{"a font with all five", all, true},
             Case{"one of them missing", noRight, false},
             Case{"Latin letters alone", {{0x41, 65}, {0x42, 66}}, false},
             Case{"an empty map", {}, false},
         }) {
        EXPECT_EQ(HasHalfBlocks(c.map), c.halves) << c.what;
    }
    // A terminal that is no console (TERM=linux over ssh) is taken to have
    // them, as the console's usual fonts do.
    const int fd = open("/dev/null", O_RDWR);
    ASSERT_GE(fd, 0);
    // /dev/null opens but is no console, so neither question can be answered from it. The two
    // functions differ in what they then say: half blocks are assumed, a colour map is not made
    // up.
    EXPECT_TRUE(ConsoleHasHalfBlocks(fd));
    EXPECT_FALSE(ConsoleColourMap(fd).has_value()) << "no colours of a console that is none";
    close(fd);
}

// A read that fails while the picture is drawn, at a dumb terminal: the
// report and the prompt as text, still no escape sequence, a key to end.
TEST(TerminalKinds, DumbTerminalShowsAFailureAsText) {
    const test::TempDir dir;
    dir.Write("FAILREAD.PCX", TestCardFile(480));
    PtyOptions o;
    o.args = {"FAILREAD.PCX"};
    o.workingDir = dir.path();
    // FAILING_READ_LIBRARY is a string literal from the build, joined to the text before it.
    // Preloading that library makes the read fail in the real program without a damaged file.
    o.extraEnv = {"TERM=dumb", "LC_ALL=C.UTF-8", "LD_PRELOAD=" FAILING_READ_LIBRARY};
    PtySession s(o);
    ASSERT_TRUE(s.WaitFor("Hit a key to display the file"));
    s.Send("k");
    // This prompt takes the place of the picture, and the program waits at it; the key sent below
    // is what lets it end.
    ASSERT_TRUE(s.WaitFor("Hit any key to return to system", 5000)) << s.Screen();
    EXPECT_NE(s.Screen().find("Device I/O error"), std::string::npos);
    s.Send("k");
    const int status = s.Wait();
    // Wait gives the status as waitpid does, so it is taken apart: a normal exit with code 1, not
    // a death by signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(s.Screen().find('\x1b'), std::string::npos) << "no escape sequence";
}

// The features are a list with commas, and RGB has to be a whole item of it. A plain search for
// the letters would also accept RGBX and XRGB.
TEST(TmuxClient, TrueColourWhenTmuxSaysRgb) {
    for (const auto& [features, rgb] :
         {std::pair{"256,RGB,title", true}, std::pair{"RGB", true}, std::pair{"256,title", false},
          std::pair{"", false}, std::pair{"256,RGBX", false}, std::pair{"XRGB", false}}) {
        EXPECT_EQ(FeaturesHaveRgb(features), rgb) << features;
    }
}

// Inside tmux, whose server is a stand-in that answers as told: the symbols
// in true colour only where it names RGB among the client's features.
TEST(TmuxClient, SymbolsInTrueColourWhereTheClientHasIt) {
    struct Case {
        const char* what;
        // Where a script ends in exec, the sleep takes over the shell's process, so the number
        // written from $$ is still the one to look for afterwards.
        const char* script;  // the stand-in's body; empty: no tmux at all
        const char* sgr;     // how the picture's colours are sent
    };
    const test::TempDir dir;
    dir.Write("card.pcx", TestCardFile(480));
    // Only a clear answer with RGB in it brings true colour. An empty answer, an error, silence
    // and a missing program all fall back to the 256 colours of TERM=tmux-256color, and the
    // picture is still shown.
    for (const Case& c : {
             Case{"the client has RGB", "echo 256,RGB,title", "\x1b[48;2;"},
             Case{"the client has 256 colours", "echo 256,title", "\x1b[48;5;"},
             Case{"tmux 3.1, which knows no such format", "echo", "\x1b[48;5;"},
             Case{"no server", "echo no server running >&2; exit 1", "\x1b[48;5;"},
             Case{"a server that never answers", "exec sleep 5", "\x1b[48;5;"},
             // A tmux that closes its output and goes on, or stops itself, is
             // not waited for past the query's bound: ended and reaped.
             Case{"a client that closes its output and goes on",
                  "echo $$ >tmux.pid; exec >&-; exec sleep 30", "\x1b[48;5;"},
             Case{"a client that closes its output and stops itself",
                  "echo $$ >tmux.pid; exec >&-; kill -STOP $$", "\x1b[48;5;"},
             Case{"no tmux found", "", "\x1b[48;5;"},
         }) {
        std::filesystem::remove_all(dir.Join("bin"));
        std::filesystem::create_directory(dir.Join("bin"));
        if (*c.script != '\0') {
            const std::string path =
                dir.Write("bin/tmux", std::string("#!/bin/sh\n") + c.script + "\n");
            // A file without the execute permission would not be run, and the case would test a
            // missing tmux instead.
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        }
        PtyOptions o;
        o.args = {"card.pcx"};
        o.workingDir = dir.path();
        o.extraEnv = {"TERM=tmux-256color", "TMUX=/tmp/none,1,0", "LC_ALL=C.UTF-8",
                      "PATH=" + dir.Join("bin") + ":/bin", "COLORTERM="};
        // Only two of the scripts write this file. One left from an earlier case would make the
        // check below look for a process that has nothing to do with this run.
        std::filesystem::remove(dir.Join("tmux.pid"));
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor("Hit a key to display the file")) << c.what;
        s.Send("k");
        EXPECT_TRUE(s.WaitFor(c.sgr, 5000)) << c.what;
        // While the picture is shown, the stand-in has ended and been reaped:
        // the program has no child left, not even a zombie.
        const std::string children = test::ReadText("/proc/" + std::to_string(s.pid()) + "/task/" +
                                                    std::to_string(s.pid()) + "/children");
        // Read before the second key, while the program still runs, because its entry in /proc
        // goes away with it. A child that has ended but was not waited for would still be listed.
        EXPECT_EQ(children, "") << c.what << ": children of the program";
        const std::string tmuxPid = test::ReadText(dir.Join("tmux.pid"));
        if (!tmuxPid.empty()) {
            EXPECT_NE(kill(std::stoi(tmuxPid), 0), 0) << c.what << ": the stand-in still runs";
        }
        // Ends the picture only now, after both checks have looked at the running program.
        s.Send("k");
        EXPECT_EQ(s.Wait(), 0) << c.what;
    }
}

// The SGR parameters of every colour sequence in the stream.
std::vector<int> SgrParameters(const std::string& stream) {
    // Flattens every sequence into one list: ESC [ 0;97;40 m adds 0, 97 and 40. An indexed colour
    // such as 38;5;196 therefore shows up by its 38.
    std::vector<int> out;
    // Matches only digits and semicolons before the m, so sequences with a ? or another final
    // letter are left out. Static, so that the pattern is compiled once.
    static const std::regex kSgr("\x1b\\[([0-9;]*)m");
    for (auto it = std::sregex_iterator(stream.begin(), stream.end(), kSgr);
         it != std::sregex_iterator(); ++it) {
        const std::string params = (*it)[1];
        size_t at = 0;
        // The <= lets an empty parameter count: ESC [ m gives one 0 and "1;" gives 1 and 0, which
        // is how a terminal reads a parameter left out. In the last round semicolon is npos;
        // substr cuts the overlong count at the end of the text, and the break stops before npos +
        // 1 wraps to 0.
        while (at <= params.size()) {
            const size_t semicolon = params.find(';', at);
            out.push_back(std::atoi(params.substr(at, semicolon - at).c_str()));
            if (semicolon == std::string::npos) break;
            at = semicolon + 1;
        }
    }
    return out;
}

// Whole runs of the test card: the report, a key, the picture, a key.
TEST(TerminalKinds, EachGetsOnlyWhatItShows) {
    // NoEscape is for a terminal that is sent plain text, ConsoleOnly for the limited colours and
    // symbols of the Linux console, and NoC1 for an 8-bit locale, where bytes 80 to 9F are control
    // characters.
    enum class Check { NoEscape, ConsoleOnly, NoC1 };
    struct Case {
        const char* what;
        std::vector<std::string> env;
        Check check;
    };
    // Several cases ask for more than the terminal can take, such as symbols at a dumb terminal or
    // true colour at the console. The check stays the same as without the request.
    const Case cases[] = {
        {"dumb terminal", {"TERM=dumb", "LC_ALL=C.UTF-8"}, Check::NoEscape},
        {"dumb terminal, symbols asked for",
         {"TERM=dumb", "LC_ALL=C.UTF-8", "IMGLOOK_DISPLAY=symbols"},
         Check::NoEscape},
        {"Linux console", {"TERM=linux", "LC_ALL=C.UTF-8"}, Check::ConsoleOnly},
        {"Linux console, true colour claimed",
         {"TERM=linux", "LC_ALL=C.UTF-8", "COLORTERM=truecolor"},
         Check::ConsoleOnly},
        {"8-bit locale, 16 colours", {"TERM=xterm", "LC_ALL=C"}, Check::NoC1},
        {"8-bit locale, 256 colours", {"TERM=xterm-256color", "LC_ALL=C"}, Check::NoC1},
        {"8-bit locale, true colour",
         {"TERM=xterm-256color", "COLORTERM=truecolor", "LC_ALL=en_US.ISO-8859-1"},
         Check::NoC1},
        {"8-bit locale, sixel", {"TERM=xterm", "LC_ALL=C", "IMGLOOK_DISPLAY=sixel"}, Check::NoC1},
        {"8-bit locale, kitty",
         {"TERM=xterm-kitty", "LC_ALL=C", "IMGLOOK_DISPLAY=kitty"},
         Check::NoC1},
        {"8-bit locale at the Linux console", {"TERM=linux", "LC_ALL=C"}, Check::NoC1},
    };
    const test::TempDir dir;
    // A name in Latin-1 (E9, no control) as an 8-bit user would have it.
    dir.Write("caf\xe9.pcx", TestCardFile(480));
    dir.Write("card.pcx", TestCardFile(480));
    for (const Case& c : cases) {
        PtyOptions o;
        // The Latin-1 name goes to the 8-bit cases only, as a lone E9 is not valid UTF-8.
        o.args = {c.check == Check::NoC1 ? "caf\xe9.pcx" : "card.pcx"};
        o.workingDir = dir.path();
        o.extraEnv = c.env;
        // LC_ALL outranks both of these. They are emptied so that the locale of the machine that
        // runs the tests has no part in the result.
        o.extraEnv.push_back("LANG=");
        o.extraEnv.push_back("LC_CTYPE=");
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor("Hit a key to display the file")) << c.what;
        s.Send("k");
        // A fixed time, as no single sequence ends the output of all the cases: the dumb terminal
        // gets no picture to wait for.
        s.ReadFor(900);  // the query's half second, and the picture
        s.Send("k");
        const int status = s.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
        const std::string stream = s.Screen();
        switch (c.check) {
            case Check::NoEscape:
                EXPECT_EQ(stream.find('\x1b'), std::string::npos) << c.what << ": no escape";
                EXPECT_NE(stream.find("The picture cannot be shown on this terminal."),
                          std::string::npos)
                    << c.what;
                EXPECT_NE(stream.find("Bits per Pixel:"), std::string::npos)
                    << c.what << ": the report as text";
                break;
            case Check::ConsoleOnly: {
                // The switch to the alternate screen shows that a picture was really drawn;
                // without this the checks below would also pass on a run that drew nothing.
                EXPECT_NE(stream.find("\x1b[?1049h"), std::string::npos) << c.what;
                for (const int p : SgrParameters(stream)) {
                    // Allowed are reset, bold and its end, the eight foregrounds and eight
                    // backgrounds, and 97 for bright white. 38 and 48, which open indexed and true
                    // colours, are not, nor are the bright backgrounds from 100 on.
                    const bool shown = p == 0 || p == 1 || p == 22 || (p >= 30 && p <= 37) ||
                                       (p >= 40 && p <= 47) || p == 97;
                    EXPECT_TRUE(shown) << c.what << ": SGR " << p;
                    // One report per run is enough; a whole picture in wrong colours would give
                    // thousands.
                    if (!shown) break;
                }
                // Of the block symbols only the half blocks and the full one.
                for (size_t at = stream.find("\xe2\x96"); at != std::string::npos;
                     at = stream.find("\xe2\x96", at + 1)) {
                    // E2 96 opens the UTF-8 form of U+2580 to U+25BF and the third byte tells
                    // which, so 8C is U+258C. The index is at most the length of the string, where
                    // a std::string gives a null, so a stream cut after the two bytes is still
                    // read within bounds and fails the check.
                    const auto third = static_cast<unsigned char>(stream[at + 2]);
                    EXPECT_TRUE(third == 0x80 || third == 0x84 || third == 0x88 || third == 0x8C ||
                                third == 0x90)
                        << c.what << ": U+25" << std::hex << (third - 0x80 + 0x80);
                }
                // At least one upper half block has to be there, or the loop above would have had
                // nothing to judge.
                EXPECT_NE(stream.find("\xe2\x96\x80"), std::string::npos) << c.what;
                break;
            }
            case Check::NoC1: {
                EXPECT_NE(stream.find("\x1b[?1049h"), std::string::npos) << c.what;
                size_t c1 = 0;
                for (const char ch : stream) {
                    // Plain char may be signed, and then E9 or 96 would be negative and fall
                    // outside the range below.
                    const auto byte = static_cast<unsigned char>(ch);
                    // Adds 1 for a byte in the range and 0 for another. The E9 of the file name
                    // lies above it and does not count, while a half block sent as UTF-8, E2 96
                    // 80, would count twice.
                    c1 += byte >= 0x80 && byte <= 0x9F;
                }
                EXPECT_EQ(c1, 0u) << c.what << ": bytes 80-9F sent";
                break;
            }
        }
    }
}

}  // namespace
}  // namespace imglook
