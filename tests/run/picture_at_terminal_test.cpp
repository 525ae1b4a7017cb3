// The built program at a terminal that answers the query as a scripted fake:
// the picture's form, the replies, resizes and the libraries a run loads.
#include "platform/screen/cell_size.h"
#include "run/terminal_run.h"
#include "support/text_count.h"

namespace imglook {
namespace {

TEST_F(PictureAtTerminal, RepliesNeverReachTheKeyWaits) {
    // In time, the replies choose the form; after the cap, the query has
    // given up and the picture comes as symbols, and what the terminal then
    // answers is still dropped.
    struct Case {
        const char* what;
        std::string beforeCap;  // sent once the query is out
        std::string afterCap;   // sent once the picture is drawn
        const char* drawn;      // the picture on the 80x25 terminal
        const char* redrawn;    // the picture at 120x40
    };
    const char* kSymbols80x25 = "\x1b[25;3H";
    const char* kSymbols120x40 = "\x1b[40;1H";
    const char* kKittyImage = "\x1b_Ga=T,f=100,";
    const char* kKittyRedrawn = "\x1b[2J\x1b_Ga=d,d=I,i=1,q=2\x1b\\";
    const Case cases[] = {
        {"in time", kKittyReply, "", kKittyImage, kKittyRedrawn},
        {"all replies late", "", "\x1bP>|XTerm(379)\x1b\\\x1b[?1;0;16S\x1b[6;20;10t\x1b[?64;1;2c",
         kSymbols80x25, kSymbols120x40},
        {"a version reply split across the cap", "\x1bP>|kitty(0.2", "6.5)\x1b\\\x1b[?62;c",
         kSymbols80x25, kSymbols120x40},
        {"attributes split across the cap", "\x1bP>|XTerm(379)\x1b\\\x1b[?64;", "1;2c",
         kSymbols80x25, kSymbols120x40},
        {"size replies late", "", "\x1b[?2;0;1024;768S\x1b[4;700;1200t\x1b[8;25;80t", kSymbols80x25,
         kSymbols120x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtySession s(Auto());
        ASSERT_TRUE(s.WaitFor(kReportPrompt));
        s.Send("k");
        ASSERT_TRUE(s.WaitFor(kQueryEnd));
        if (!c.beforeCap.empty()) s.Send(c.beforeCap);
        ASSERT_TRUE(s.WaitFor(c.drawn, 3000)) << "the picture drawn";
        if (!c.afterCap.empty()) s.Send(c.afterCap);
        // The redraw comes from a later poll of the wait that a leaked reply
        // would have ended.
        s.Resize(120, 40);
        s.Signal(SIGWINCH);
        EXPECT_TRUE(s.WaitFor(c.redrawn)) << "the replies are no key: the wait goes on and redraws";
        s.Send("#");
        EXPECT_EQ(ExitCode(s.Wait()), 0);
        if (c.drawn == kKittyImage) {
            EXPECT_NE(s.Screen().find("\x1b_Ga=d,d=I,i=1,q=2\x1b\\\x1b[?25h\x1b[?1049l"),
                      std::string::npos)
                << "the picture removed, the normal screen back";
        }
        ExpectTerminalAsFound(s);
    }
}

TEST_F(PictureAtTerminal, ASignalRemovesTheKittyPicture) {
    // The terminal keeps a kitty picture until it is deleted: a signal that
    // ends the run deletes it before the normal screen comes back.
    for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sig);
        PtyOptions o = Options({"card.pcx"});
        o.extraEnv = {"IMGLOOK_DISPLAY=kitty"};
        o.coreDumps = true;
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor(kReportPrompt));
        s.Send("k");
        ASSERT_TRUE(s.WaitFor("\x1b_Ga=T,f=100,"));
        const size_t image = s.Screen().find("\x1b_Ga=T,f=100,");
        ASSERT_TRUE(s.WaitFor("m=0;", 5000, image)) << "the picture's last chunk sent";
        s.Signal(sig);
        const int status = s.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        const std::string screen = s.Screen();
        const size_t removed = screen.find("\x1b_Ga=d,d=I,i=1,q=2\x1b\\", image);
        ASSERT_NE(removed, std::string::npos) << "the picture deleted";
        EXPECT_NE(screen.find("\x1b[?25h\x1b[?1049l", removed), std::string::npos)
            << "then the normal screen back";
        ExpectTerminalAsFound(s);
        EXPECT_TRUE(NormalScreenWithCursor(screen));
    }
}

TEST_F(PictureAtTerminal, KeysTypedBeforeAndDuringTheQueryAreKept) {
    struct Case {
        const char* what;
        std::string withTheKey;   // typed with the report's key, before the query
        std::string duringQuery;  // typed once the query is out, before the reply
    };
    const Case cases[] = {
        {"a cursor key typed before the query", "\x1b[A", ""},
        {"a key typed while the terminal has not answered yet", "", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtySession s(Auto());
        ASSERT_TRUE(s.WaitFor(kReportPrompt));
        s.Send("k" + c.withTheKey);
        ASSERT_TRUE(s.WaitFor(kQueryEnd));
        if (!c.duringQuery.empty()) {
            s.Send(c.duringQuery);
            Sleep(50);
        }
        s.Send(kKittyReply);
        EXPECT_EQ(ExitCode(s.Wait()), 0) << "the key kept ended the picture's wait";
    }
}

TEST_F(PictureAtTerminal, ATerminalThatNeverAnswersGetsSymbols) {
    PtySession s(Auto());
    ASSERT_TRUE(s.WaitFor(kReportPrompt));
    s.Send("k");
    ASSERT_TRUE(s.WaitFor(kQueryEnd));
    // The query gives up at its cap; then the picture comes as symbols.
    ASSERT_TRUE(s.WaitFor("\x1b[38;2;", 3000)) << "true-colour symbols drawn";
    s.Send("#");
    EXPECT_EQ(ExitCode(s.Wait()), 0);
    ExpectTerminalAsFound(s);
}

// Sixel covers the last column and row of its box only in part: every cell,
// the box's too, is painted black before the picture, so that no sliver of
// the terminal's own background shows beside it.
TEST_F(PictureAtTerminal, SixelsCellsPaintedBlackFirst) {
    PtyOptions o = Options({"card.pcx"});
    o.extraEnv = {"TERM=xterm", "IMGLOOK_DISPLAY=sixel"};
    o.pixelWidth = 80 * 7;  // cells of 7x15 pixels, which the picture's width does not fill
    o.pixelHeight = 25 * 15;
    PtySession s(o);
    ASSERT_TRUE(s.WaitFor(kReportPrompt));
    s.Send("k");
    ASSERT_TRUE(s.WaitFor(kQueryEnd));
    s.Send("\x1b[?1;0;16S\x1b[?62;4c");
    ASSERT_TRUE(s.WaitFor("\x1b\\", 5000)) << "the sixel picture";
    const std::string screen = s.Screen();
    const size_t picture = screen.find("\x1bP");
    ASSERT_NE(picture, std::string::npos);
    const size_t black = screen.rfind("\x1b[0;40", picture);
    ASSERT_NE(black, std::string::npos);
    const std::string before = screen.substr(black, picture - black);
    const std::string blanks(80, ' ');
    for (int row = 0; row < 25; ++row) {
        EXPECT_NE(before.find(CursorTo(row, 0) + blanks), std::string::npos)
            << "row " << row + 1 << " painted black, its whole width";
    }
    s.Send("#");
    EXPECT_EQ(ExitCode(s.Wait()), 0);
}

TEST_F(PictureAtTerminal, ResizeRedrawsToTheNewSize) {
    PtyOptions o = Options({"card.pcx"});
    o.extraEnv = {"IMGLOOK_DISPLAY=symbols", "COLORTERM=truecolor"};
    PtySession s(o);
    ASSERT_TRUE(s.WaitFor(kReportPrompt));
    s.Send("k");
    ASSERT_TRUE(s.WaitFor("\x1b[25;3H")) << "an 80x25 picture ends on row 25";
    EXPECT_EQ(s.Screen().find("\x1b[40;"), std::string::npos);
    s.Resize(120, 40);
    s.Signal(SIGWINCH);
    EXPECT_TRUE(s.WaitFor("\x1b[40;1H")) << "a 120x40 picture ends on row 40";
    // A burst of resizes 20 ms apart, read as they come, is drawn once, at
    // the size it settles on.
    const std::string draw = std::string(BlackBackground(SymbolColours::TrueColour)) + "\x1b[H";
    const size_t before = s.Screen().size();
    for (int step = 1; step <= 5; ++step) {
        s.Resize(120 + 4 * step, 40 + step);
        s.Signal(SIGWINCH);
        s.ReadFor(20);
    }
    EXPECT_TRUE(s.WaitFor("\x1b[45;3H", 5000, before)) << "a 140x45 picture ends on row 45";
    s.ReadFor(200);  // time enough for a redraw too many to show
    const std::string burst = s.Screen().substr(before);
    EXPECT_EQ(test::CountOf(burst, draw), 1u) << "one redraw for the burst";
    // A resize that comes once the redraw for the last one is being made
    // ahead, before that one has settled: the picture ends at the new size.
    const size_t late = s.Screen().size();
    s.Resize(120, 40);
    s.Signal(SIGWINCH);
    s.ReadFor(40);
    s.Resize(128, 42);
    s.Signal(SIGWINCH);
    EXPECT_TRUE(s.WaitFor("\x1b[42;", 5000, late)) << "a 128x42 picture";
    s.ReadFor(200);
    const std::string last = s.Screen().substr(s.Screen().rfind(draw));
    EXPECT_NE(last.find("\x1b[42;"), std::string::npos) << "the last drawing at 128x42";
    s.Send("#");
    EXPECT_EQ(ExitCode(s.Wait()), 0);
}

// Whatever size the terminal claims, the picture costs what the picture can
// use: its box is capped, absurd replies are refused, and the run stays small.
TEST_F(PictureAtTerminal, HugeTerminalsCostLittle) {
    struct Case {
        const char* what;
        std::string display;
        int columns, rows, pixelWidth, pixelHeight;
        std::string reply;  // to the query; empty when none is asked
        TerminalGeometry drawn;
    };
    const Case cases[] = {
        {"symbols, 20000x10000 cells, an absurd cell size",
         "symbols",
         20000,
         10000,
         0,
         0,
         "\x1b[6;2000;2000t\x1b[?62c",
         {20000, 10000, kFallbackCell.first, kFallbackCell.second}},
        {"symbols, 65535x65535 cells and pixels",
         "symbols",
         65535,
         65535,
         65535,
         65535,
         "",
         {65535, 65535, 1, 1}},
        {"sixel, a 65535x65535-pixel window",
         "sixel",
         8000,
         4000,
         65535,
         65535,
         "\x1b[?1;0;16S\x1b[?62;4c",
         {8000, 4000, 8, 16}},
        {"sixel, an absurd cell size and graphic",
         "sixel",
         80,
         24,
         0,
         0,
         "\x1b[6;2000;2000t\x1b[?2;0;99999;99999S\x1b[?62;4c",
         {80, 24, kFallbackCell.first, kFallbackCell.second, 99999, 99999}},
    };
    for (const Case& c : cases) {
        PtyOptions o = Options({"card.pcx"});
        o.extraEnv = {"IMGLOOK_DISPLAY=" + c.display, "COLORTERM=truecolor"};
        PtySession s(o);
        s.Resize(c.columns, c.rows, c.pixelWidth, c.pixelHeight);
        ASSERT_TRUE(s.WaitFor(kReportPrompt)) << c.what;
        s.Send("k");
        if (!c.reply.empty()) {
            ASSERT_TRUE(s.WaitFor(kQueryEnd)) << c.what;
            s.Send(c.reply);
        }
        const bool sixel = c.display == "sixel";
        const PictureBox box = FitPicture(c.drawn, sixel ? 6 : 0);
        // The picture's last row of cells, or the end of the sixel stream.
        const std::string end =
            sixel ? std::string("\x1b\\") : CursorTo(box.row + box.rows - 1, box.column);
        ASSERT_TRUE(s.WaitFor(end, 20000)) << c.what << ": the picture in its capped box";
        s.Send("#");
        EXPECT_EQ(ExitCode(s.Wait(20000)), 0) << c.what;
        EXPECT_GT(s.PeakMemoryKb(), 0) << c.what;
        EXPECT_LE(s.PeakMemoryKb(), 64 * 1024) << c.what << ": peak memory in KiB";
        if (sixel) {
            const std::string screen = s.Screen();
            const size_t start = screen.find("\x1bP");
            ASSERT_NE(start, std::string::npos) << c.what;
            EXPECT_NE(screen.find("\x1b\\", start), std::string::npos)
                << c.what << ": the sixel stream ends with its terminator";
        }
        ExpectTerminalAsFound(s);
    }
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The libraries mapped into a running process, of those it may load.
std::string LoadedLibraries(pid_t pid) {
    const std::string maps = Slurp("/proc/" + std::to_string(pid) + "/maps");
    std::string loaded;
    for (const char* library : {"libpng"}) {
        if (maps.find(library) != std::string::npos) loaded += std::string(library) + " ";
    }
    return loaded;
}

TEST_F(PictureAtTerminal, EachRunLoadsOnlyTheLibraryItNeeds) {
    // Looked at once the picture is on its way: libpng for a PNG, none for
    // text, sixel or symbols. Without it a PNG's picture comes as symbols and
    // the snapshot says why it cannot be written.
    struct Case {
        const char* what;
        std::string display;
        std::string drawn;  // what the terminal receives of the picture; empty: the report
        bool snapshot;
        const char* loaded;
        bool missing = false;  // libpng cannot be loaded
    };
    const std::string symbols = "\x1b[25;3H";
    const Case cases[] = {
        {"the report", "sixel", "", false, ""},
        {"symbols", "symbols", symbols, false, ""},
        {"sixel", "sixel", "\x1bP", false, ""},
        {"kitty", "kitty", "\x1b_Ga=T", false, "libpng "},
        {"iTerm2", "iterm", "\x1b]1337;File=", false, "libpng "},
        {"none, with a snapshot", "none", "", true, "libpng "},
        {"sixel without libpng", "sixel", "\x1bP", false, "", true},
        {"kitty and a snapshot without libpng", "kitty", symbols, true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string snapshot = dir_.Join("snap.png");
        std::filesystem::remove(snapshot);
        PtyOptions o = Options({"card.pcx"});
        o.extraEnv = {"IMGLOOK_DISPLAY=" + c.display, "COLORTERM=truecolor"};
        if (c.snapshot) o.extraEnv.push_back("IMGLOOK_SNAPSHOT=" + snapshot);
        if (c.missing) {
            o.extraEnv.push_back("LD_PRELOAD=" MISSING_LIBRARIES_LIBRARY);
            o.extraEnv.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
        }
        o.stderrFile = dir_.Join("errors");
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor(kReportPrompt));
        if (c.display == "none") {
            s.Send("k");
            ASSERT_TRUE(WaitForFile(snapshot));
        } else if (!c.drawn.empty()) {
            s.Send("k");
            ASSERT_TRUE(s.WaitFor(c.drawn)) << s.Screen();
        }
        EXPECT_EQ(LoadedLibraries(s.pid()), c.loaded);
        s.Send("kk");
        const bool unwritten = c.missing && c.snapshot;
        EXPECT_EQ(ExitCode(s.Wait()), unwritten ? 4 : 0);
        const std::string errors = Slurp(dir_.Join("errors"));
        if (unwritten)
            EXPECT_TRUE(errors.starts_with("imglook: cannot write snapshot " + snapshot + ": ") &&
                        errors.find("libpng") != std::string::npos)
                << errors;
        else
            EXPECT_EQ(errors, "");
    }
}

TEST_F(PictureAtTerminal, TerminalGoneEndsTheRunQuietly) {
    // The window closed: the terminal hangs up and sends its SIGHUP, which
    // ends the run by that signal, without a core dump or a line for scripts.
    PtyOptions o = Options({"card.pcx"});
    o.extraEnv = {"IMGLOOK_DISPLAY=symbols"};
    o.stderrFile = dir_.Join("errors");
    o.coreDumps = true;
    PtySession s(o);
    ASSERT_TRUE(s.WaitFor(kReportPrompt));
    s.Send("k");
    ASSERT_TRUE(s.WaitFor("\x1b[?1049h"));
    s.CloseTerminal();
    const int status = s.Wait(5000);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
    EXPECT_FALSE(WCOREDUMP(status)) << "no core dump";
    EXPECT_EQ(test::ReadText(dir_.Join("errors")), "");
    for (const std::string& name : dir_.Listing()) {
        EXPECT_FALSE(name.starts_with("core")) << "left behind: " << name;
    }
}

}  // namespace
}  // namespace imglook
