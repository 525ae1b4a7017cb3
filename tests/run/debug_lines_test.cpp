// IMGLOOK_DEBUG=1 with the built program at a terminal: the lines come on
// standard error after the run, and nothing the terminal gets changes.
#include "run/terminal_run.h"

namespace imglook {
namespace {

TEST_F(PictureAtTerminal, DebugLinesComeAfterTheRunAndChangeNothingOnScreen) {
    std::string screens[2], errors[2];
    // Run 0 is without the variable and run 1 with it; both get the same keys and replies, so
    // their screens can be compared byte for byte.
    for (int debug = 0; debug < 2; ++debug) {
        PtyOptions o = Options({"card.pcx"});
        // The escape and bell bytes in TERM test that the debug line writes them out as \e and
        // \x07.
        o.extraEnv = {"TERM=xterm\x1b]0;title\x07", "COLORTERM=truecolor"};
        if (debug == 1) o.extraEnv.push_back("IMGLOOK_DEBUG=1");
        // A file for each run keeps the debug lines out of the terminal's bytes, which are
        // compared below.
        o.stderrFile = dir_.Join("errors" + std::to_string(debug));
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor(kReportPrompt));
        s.Send("k");
        ASSERT_TRUE(s.WaitFor(kQueryEnd));
        // The terminal's answers: its name, 16 colour registers, and device attributes whose 4
        // stands for sixel.
        s.Send("\x1bP>|XTerm(379)\x1b\\\x1b[?1;0;16S\x1b[?63;1;2;4c");
        // Searched from the query's end, so that a string terminator sent earlier is not taken for
        // the picture's.
        ASSERT_TRUE(s.WaitFor("\x1b\\", 5000, s.Screen().find(kQueryEnd))) << "the sixel picture";
        s.Send("k");
        EXPECT_EQ(ExitCode(s.Wait()), 0);
        screens[debug] = s.Screen();
        errors[debug] = test::ReadText(o.stderrFile);
    }
    EXPECT_EQ(screens[1], screens[0]) << "the terminal gets the same bytes";
    EXPECT_EQ(errors[0], "");
    for (const char* part :
         {"imglook: debug: environment: TERM=xterm\\e]0;title\\x07 ",
          "imglook: debug: query sent: \\e[>q", "imglook: debug: reply after ", "\\e[?1;0;16S\n",
          "imglook: debug: form: sixel", "imglook: debug: colours: symbols in true colour",
          "sixel registers 16", "imglook: debug: cell: "}) {
        EXPECT_NE(errors[1].find(part), std::string::npos) << part << "\n" << errors[1];
    }
    EXPECT_EQ(errors[1].find('\x1b'), std::string::npos) << "no escape reaches standard error";
}

}  // namespace
}  // namespace imglook
