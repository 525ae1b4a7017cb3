// Inside GNU screen: the colours are what screen's TERMCAP says it passes on
// to the terminal outside, whatever TERM a user set inside screen; the cell
// size is asked of the terminal outside through screen's DCS passthrough.
#include <gtest/gtest.h>

#include <string>

#include "pcx_writer.h"
#include "platform/screen/known_terminals.h"
#include "platform/screen/screen_termcap.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"
#include "support/waiting.h"

namespace imglook {
namespace {

// The number after Co# is the answer, and case matters: the first string has co#80, the columns,
// ahead of Co#8, and 8 is wanted. An entry closed by the end of the string counts like one closed
// by a colon, so Co#16 gives 16. A missing entry, one without digits, one with a letter after them
// and one too large for an int all give 0, which stands for nothing said.
TEST(GnuScreen, TheTermcapsColours) {
    struct Case {
        const char* termcap;
        int colours;
    };
    for (const Case& c :
         {Case{"SC|screen|VT 100/ANSI X3.64 virtual terminal:co#80:Co#8:AF=\\E[3%dm:", 8},
          Case{"SC|screen:Co#256:pa#32767:", 256}, Case{"SC|screen:Co#16", 16},
          Case{"SC|screen:co#80:li#24:", 0}, Case{"SC|screen:Co#:", 0}, Case{"SC|screen:Co#8x:", 0},
          Case{"SC|screen:Co#99999999999:", 0}, Case{"", 0}}) {
        EXPECT_EQ(TermcapColours(c.termcap), c.colours) << c.termcap;
    }
}

// Within screen only the colours it passes on count: 256 give Indexed256, while 8 or 0 give
// Indexed16 even where TERM ends in -256color or -direct. COLORTERM=truecolor raises nothing above
// 256 there.
TEST(GnuScreen, ScreenIsBelievedOverTheTermSetInsideIt) {
    struct Case {
        const char* what;
        const char* term;
        bool inScreen;
        int screenColours;
        const char* colorTerm;
        SymbolColours colours;
    };
    for (const Case& c : {
             Case{"a lying TERM, 8 colours outside", "xterm-256color", true, 8, "",
                  SymbolColours::Indexed16},
             Case{"a lying TERM, nothing said", "xterm-256color", true, 0, "",
                  SymbolColours::Indexed16},
             Case{"a direct-colour TERM", "xterm-direct", true, 8, "", SymbolColours::Indexed16},
             Case{"true colour from outside", "screen", true, 256, "truecolor",
                  SymbolColours::Indexed256},
             Case{"256 colours passed on", "screen", true, 256, "", SymbolColours::Indexed256},
             Case{"256 colours passed on, a lying TERM", "xterm", true, 256, "",
                  SymbolColours::Indexed256},
             Case{"outside screen TERM is believed", "xterm-256color", false, 0, "",
                  SymbolColours::Indexed256},
         }) {
        TerminalEnvironment env;
        env.term = c.term;
        env.screen = c.inScreen;
        env.screenColours = c.screenColours;
        env.colorTerm = c.colorTerm;
        EXPECT_EQ(ChooseSymbolColours(env, ""), c.colours) << c.what;
        // Compares two bools: inside screen the form must be settled as symbols, and outside it,
        // where xterm-256color settles nothing, it must be anything else.
        EXPECT_EQ(FormByEnvironment(env) == DisplayForm::Symbols, c.inScreen) << c.what;
    }
    // tmux inside screen is tmux's.
    TerminalEnvironment tmux;
    // Both flags are set and tmux wins, so the 256 colours of TERM are believed; under screen
    // alone such a TERM is not.
    tmux.term = "tmux-256color";
    tmux.tmux = true;
    tmux.screen = true;
    EXPECT_EQ(ChooseSymbolColours(tmux, ""), SymbolColours::Indexed256);
}

TEST(GnuScreen, ARunInsideScreenSendsWhatScreenPassesOn) {
    const test::TempDir dir;
    dir.Write("card.pcx", TestCardFile(480));
    test::PtyOptions o;
    o.args = {"card.pcx"};
    o.workingDir = dir.path();
    // STY marks the run as inside screen. COLORTERM is emptied so that a value from the shell that
    // runs the tests cannot ask for more, and TERM claims 256 colours against the 8 of TERMCAP.
    o.extraEnv = {"TERM=xterm-256color", "STY=1234.pts-0.host", "COLORTERM=",
                  "TERMCAP=SC|screen|VT 100/ANSI X3.64 virtual terminal:Co#8:co#80:li#24:"};
    test::PtySession s(o);
    ASSERT_TRUE(s.WaitFor("Hit a key to display the file"));
    s.Send("k");
    ASSERT_TRUE(s.WaitFor("\x1b[25;3H")) << "the picture's last row";
    s.Send("k");
    EXPECT_EQ(s.Wait(), 0);
    // Searched once the run is over, so a colour sent late counts too.
    const std::string screen = s.Screen();
    EXPECT_EQ(screen.find("\x1b[38;5;"), std::string::npos) << "no 256-colour foreground";
    EXPECT_EQ(screen.find("\x1b[48;5;"), std::string::npos) << "no 256-colour background";
    EXPECT_EQ(screen.find("\x1b[48;2;"), std::string::npos) << "no true colour";
}

TEST(GnuScreen, TheCellAskedOfTheTerminalOutside) {
    struct Case {
        const char* what;
        const char* reply;  // from the terminal outside, through screen
        const char* cell;   // as the debug lines tell it
    };
    const test::TempDir dir;
    dir.Write("card.pcx", TestCardFile(480));
    // The first reply tells 552 by 800 pixels and 24 rows by 80 columns, height before width in
    // both: 800 / 80 = 10 and 552 / 24 = 23. The second tells the cell itself, 20 high and 9 wide.
    // With no reply at all, VTE_VERSION below leads to the usual cell.
    for (const Case& c : {
             Case{"VTE with cells of 10x23", "\x1b[4;552;800t\x1b[8;24;80t\x1b[?65;1;9c",
                  "cell: 10x23 pixels (the replies to CSI 14 t over CSI 18 t)"},
             Case{"one that tells its cell", "\x1b[6;20;9t\x1b[?62;c",
                  "cell: 9x20 pixels (the reply to CSI 16 t)"},
             // mosh, or a terminal that passes nothing: VTE's usual cell.
             Case{"nothing", "", "cell: 10x19 pixels (a known terminal's usual cell (VTE))"},
         }) {
        SCOPED_TRACE(c.what);
        test::PtyOptions o;
        o.args = {"card.pcx"};
        o.workingDir = dir.path();
        o.stderrFile = dir.Join("errors");
        o.extraEnv = {"TERM=screen", "STY=1234.pts-0.host", "VTE_VERSION=7006", "IMGLOOK_DEBUG=1",
                      "TERMCAP=SC|screen:Co#8:"};
        test::PtySession s(o);
        ASSERT_TRUE(s.WaitFor("Hit a key to display the file"));
        s.Send("k");
        // The questions and the device attributes inside one DCS string.
        ASSERT_TRUE(s.WaitFor("\x1bP\x1b[16t\x1b[14t\x1b[18t\x1b[c\x1b\\"));
        // Sent only once the questions are seen, and bare: the answer comes in the way typed keys
        // do, without the DCS wrapping.
        s.Send(c.reply);
        ASSERT_TRUE(s.WaitFor("\x1b[25;")) << "the picture's last row";
        s.Send("k");
        EXPECT_EQ(s.Wait(), 0);
        const std::string errors = test::ReadText(o.stderrFile);
        EXPECT_NE(errors.find(c.cell), std::string::npos) << errors;
    }
}

}  // namespace
}  // namespace imglook
