/*
 * Checks how a terminal's answers are separated from typed keys, how sizes are worked out from
 * them, and when the program asks at all. The first two tests call TakeReplies directly: input
 * goes in as chunks, answers gather in a TerminalReplies, other bytes go to a key list, and a
 * string carries an unfinished sequence from one call to the next. RepliedCellSize then turns the
 * gathered answers into a cell's width and height. The last test runs the program in a
 * pseudo-terminal, plays the terminal's part, and looks in its output for the requests it did or
 * did not write.
 */
#include "platform/screen/terminal_query.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcx_writer.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

// The input is cut inside two sequences: the version string after "foot(1.1" and the attributes
// after "62". The same partial, replies and keys must therefore be passed to all three calls,
// since each call continues where the last one stopped.
TEST(TerminalQuery, RepliesAreTakenOutAndKeysKeptInOrder) {
    TerminalReplies replies;
    std::string partial;
    std::vector<uint8_t> keys;
    EXPECT_FALSE(TakeReplies(partial, "a\x1bP>|foot(1.1", replies, keys));
    // This chunk completes the version but still returns false, as the device attributes are what
    // ends the query and their final "c" has not come. The cursor key \x1b[A has the shape of a
    // reply yet must stay among the keys.
    EXPECT_FALSE(
        TakeReplies(partial, "3)\x1b\\b\x1b[A\x1b[6;20;10t\x1b[?1;0;16S\x1b[?62", replies, keys));
    // The attributes end at "c", so the call returns true; the "z" behind them in the same chunk
    // is still a key and must not be dropped.
    EXPECT_TRUE(TakeReplies(partial, ";4cz", replies, keys));
    EXPECT_EQ(std::string(keys.begin(), keys.end()), "ab\x1b[Az");
    EXPECT_EQ(replies.version, "foot(1.13)");
    EXPECT_EQ(replies.sixelRegisters, 16);
    // CSI 6 gives the height before the width: "6;20;10t" is a cell 10 wide and 20 high.
    EXPECT_EQ(replies.cellWidth, 10);
    EXPECT_EQ(replies.cellHeight, 20);
    EXPECT_EQ(replies.attributes, (std::vector<int>{62, 4}));
    EXPECT_TRUE(partial.empty());
}

// Each reply string ends with device attributes, so a single call must finish the query and leave
// no keys over. A size of 0 stands for not known.
TEST(TerminalQuery, SizesFromTheReplies) {
    struct Case {
        const char* what;
        std::string replies;
        int maxWidth, maxHeight, cellWidth, cellHeight;
    };
    // Window replies also put height first: 456 pixels over 24 rows and 800 over 80 columns give a
    // cell of 10x19. A directly reported cell wins over that division, unless it is refused as
    // 2000x2000 is; then the window is used. Zero rows or columns must give 0x0 rather than a
    // division by zero, and 65535 pixels over 80 columns, 819 each, is refused too.
    for (const Case& c : {
             Case{"xterm: the current and the largest graphic",
                  "\x1b[?2;0;1000;780S\x1b[?2;0;1000;1000S\x1b[?63;4c", 1000, 1000, 0, 0},
             Case{"cell size", "\x1b[6;19;10t\x1b[?62c", 0, 0, 10, 19},
             Case{"VTE: window pixels over cells", "\x1b[4;456;800t\x1b[8;24;80t\x1b[?65;1c", 0, 0,
                  10, 19},
             Case{"CSI 16 t before the window's",
                  "\x1b[6;16;8t\x1b[4;456;800t\x1b[8;24;80t\x1b[?62c", 0, 0, 8, 16},
             Case{"an absurd cell size is refused", "\x1b[6;2000;2000t\x1b[?62c", 0, 0, 0, 0},
             Case{"an absurd one, then a sound window",
                  "\x1b[6;2000;2000t\x1b[4;456;800t\x1b[8;24;80t\x1b[?62c", 0, 0, 10, 19},
             Case{"a window of no cells", "\x1b[4;456;800t\x1b[8;0;0t\x1b[?62c", 0, 0, 0, 0},
             Case{"a huge window", "\x1b[4;65535;65535t\x1b[8;24;80t\x1b[?62c", 0, 0, 0, 0},
         }) {
        TerminalReplies replies;
        std::string partial;
        std::vector<uint8_t> keys;
        EXPECT_TRUE(TakeReplies(partial, c.replies, replies, keys)) << c.what;
        EXPECT_TRUE(keys.empty()) << c.what;
        EXPECT_EQ(replies.maxGraphicWidth, c.maxWidth) << c.what;
        EXPECT_EQ(replies.maxGraphicHeight, c.maxHeight) << c.what;
        EXPECT_EQ(RepliedCellSize(replies), std::pair(c.cellWidth, c.cellHeight)) << c.what;
    }
}

// The built program at a terminal: the query goes out only when the form
// asked for needs what it tells and nothing else has told it: the cell's
// pixels (TIOCGWINSZ), the colours (the environment), the form and the
// largest graphic (the replies alone); never inside tmux, nor when the keys
// do not come from a terminal, whose replies would be lost.
TEST(TerminalQuery, SentOnlyWhenTheFormNeedsIt) {
    // WithoutCellSize means the query goes out but leaves out the request for the cell's pixels,
    // because the terminal's size already tells them.
    enum class Sent { No, WithoutCellSize, WithCellSize };
    struct Case {
        const char* what;
        const char* form;  // IMGLOOK_DISPLAY
        std::vector<std::string> env;
        bool pixelsKnown;       // the terminal's size gives its pixels
        bool keysFromTerminal;  // else standard input is a file of keys
        Sent sent;
    };
    const Case cases[] = {
        {"auto picks by the replies", "auto", {}, false, true, Sent::WithCellSize},
        {"auto, pixels known", "auto", {}, true, true, Sent::WithoutCellSize},
        {"auto, true colour known",
         "auto",
         {"COLORTERM=truecolor"},
         true,
         true,
         Sent::WithoutCellSize},
        {"auto in tmux", "auto", {"TMUX=/tmp/tmux-0/default,1,0"}, false, true, Sent::No},
        {"auto in tmux by TERM only",
         "auto",
         {"TERM=tmux-256color"},
         true,
         true,
         Sent::WithoutCellSize},
        {"auto, keys from a file", "auto", {}, false, false, Sent::No},
        // The environment settles kitty: the query only for a cell's pixels.
        {"auto under kitty by TERM, pixels known",
         "auto",
         {"TERM=xterm-kitty"},
         true,
         true,
         Sent::No},
        {"auto under kitty by TERM, pixels unknown",
         "auto",
         {"TERM=xterm-kitty"},
         false,
         true,
         Sent::WithCellSize},
        {"auto in a kitty window, another TERM (an xterm started from kitty too)",
         "auto",
         {"TERM=xterm-256color", "KITTY_WINDOW_ID=1"},
         true,
         true,
         Sent::WithoutCellSize},
        {"auto in a VTE terminal started from kitty",
         "auto",
         {"KITTY_WINDOW_ID=1", "VTE_VERSION=7600"},
         true,
         true,
         Sent::WithoutCellSize},
        {"kitty, pixels known", "kitty", {}, true, true, Sent::No},
        {"kitty, pixels unknown", "kitty", {}, false, true, Sent::WithCellSize},
        {"kitty, pixels unknown, in tmux",
         "kitty",
         {"TMUX=/tmp/tmux-0/default,1,0"},
         false,
         true,
         Sent::No},
        {"kitty, pixels unknown, keys from a file", "kitty", {}, false, false, Sent::No},
        {"iterm, pixels known", "iterm", {}, true, true, Sent::No},
        {"iterm, pixels unknown", "iterm", {}, false, true, Sent::WithCellSize},
        {"sixel needs the largest graphic", "sixel", {}, true, true, Sent::WithoutCellSize},
        {"sixel, pixels unknown", "sixel", {}, false, true, Sent::WithCellSize},
        {"sixel in tmux", "sixel", {"TMUX=/tmp/tmux-0/default,1,0"}, true, true, Sent::No},
        {"symbols, colours by COLORTERM", "symbols", {"COLORTERM=truecolor"}, true, true, Sent::No},
        {"symbols, colours by TERM", "symbols", {"TERM=xterm-kitty"}, true, true, Sent::No},
        {"symbols, colours by TERM, pixels unknown",
         "symbols",
         {"TERM=xterm-kitty"},
         false,
         true,
         Sent::WithCellSize},
        {"symbols, colours unknown", "symbols", {}, true, true, Sent::WithoutCellSize},
        {"symbols, 256 colours are not enough",
         "symbols",
         {"TERM=xterm-256color"},
         true,
         true,
         Sent::WithoutCellSize},
        {"symbols under GNU screen, whose true colour is not believed",
         "symbols",
         {"TERM=screen", "COLORTERM=truecolor"},
         true,
         true,
         Sent::WithoutCellSize},
        {"symbols, colours unknown, keys from a file", "symbols", {}, true, false, Sent::No},
        {"none draws nothing", "none", {}, false, true, Sent::No},
    };
    test::TempDir dir;
    dir.Write("card.pcx", TestCardFile(480));
    // Two keys stand ready for the runs whose input is this file, as nothing is typed at the
    // terminal in those.
    dir.Write("keys", std::string("kk"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::PtyOptions o;
        o.args = {"card.pcx"};
        o.workingDir = dir.path();
        // The terminal names nothing but what the case gives (a NAME alone
        // takes the variable out of the environment).
        o.extraEnv = {"TERM=xterm",   "COLORTERM",
                      "TERM_PROGRAM", "LC_TERMINAL",
                      "TMUX",         "KITTY_WINDOW_ID",
                      "VTE_VERSION",  std::string("IMGLOOK_DISPLAY=") + c.form};
        // The case's variables go in after the defaults, so that a TERM of its own takes the place
        // of TERM=xterm.
        o.extraEnv.insert(o.extraEnv.end(), c.env.begin(), c.env.end());
        if (c.pixelsKnown) {
            o.pixelWidth = 640;
            o.pixelHeight = 400;
        }
        if (!c.keysFromTerminal) o.stdinFile = dir.Join("keys");
        test::PtySession s(o);
        if (c.keysFromTerminal) {
            // The key is sent only once the prompt is out. A failed ASSERT here leaves the whole
            // test, so the remaining cases do not run; the trace names the case that failed.
            ASSERT_TRUE(s.WaitFor("Hit a key to display the file....")) << s.Screen();
            s.Send("k");
            if (c.sent != Sent::No) {
                // The attributes request closes the query, so by the time it is seen the requests
                // before it have been written. Answering it alone, with the version and sizes left
                // unanswered, is enough to let the program go on.
                ASSERT_TRUE(s.WaitFor("\x1b[c")) << "the query's end";
                s.Send("\x1b[?62c");  // attributes that end it: no graphics
            }
            // The form is chosen, and the query over, before the graphics screen.
            if (std::string_view(c.form) != "none") {
                // \x1b[?1049h switches to the alternate screen. The form "none" draws nothing, so
                // waiting for it there would fail.
                ASSERT_TRUE(s.WaitFor("\x1b[?1049h"));
            }
            // Sent after the wait above, so that where a form is drawn this key cannot arrive in
            // the middle of the query's replies.
            s.Send("#");
        }
        const int status = s.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << s.Screen();
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // Read after the program has ended: a check that a request is absent means something only
        // over the complete output.
        const std::string screen = s.Screen();
        // Comparing two booleans checks both directions: a query that is missing where needed
        // fails, and so does one sent where the case says No.
        EXPECT_EQ(screen.find("\x1b[>q") != std::string::npos, c.sent != Sent::No)
            << "the query (its version request)";
        EXPECT_EQ(screen.find("\x1b[16t") != std::string::npos, c.sent == Sent::WithCellSize)
            << "the cell size asked";
    }
}

}  // namespace
}  // namespace imglook
