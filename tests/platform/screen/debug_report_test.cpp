// IMGLOOK_DEBUG's lines from what the form's choice recorded: every control
// character escaped, each source named, tmux's passthrough and how to turn
// it on.
#include "platform/screen/debug_report.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/tmux_client.h"

namespace imglook {
namespace {

// Checks the text of the debug report against hand-made records of how a display form was chosen.
// Escaped is tested alone first, then DebugReport on the state that Recorded builds, both whole
// and with its terminal answers taken away. The last test passes tmux answers through TmuxFactsOf
// into the same state and looks for advice on passthrough. Recorded returns a fresh state by
// value, so each test can change its own.
TEST(DebugReport, ControlCharactersAreEscaped) {
    struct Case {
        std::string text, shown;
    };
    // Bytes from 0x80 up are escaped one at a time, so a right-to-left override, E2 80 AE, cannot
    // reorder the line. The split literals keep the following 2 out of the hex escape, and the
    // length of 8 keeps the text from ending at its NUL.
    for (const Case& c : {Case{"xterm-256color", "xterm-256color"},
                          Case{"\x1b]0;owned\x07", "\\e]0;owned\\x07"}, Case{"a\\b", "a\\\\b"},
                          Case{"\xc2\x9b"
                               "2J",
                               "\\xC2\\x9B2J"},  // C1 CSI in UTF-8
                          Case{"\xe2\x80\xae"
                               "rtl",
                               "\\xE2\\x80\\xAErtl"},
                          Case{std::string("nul\0del\x7f", 8), "nul\\x00del\\x7F"}}) {
        EXPECT_EQ(Escaped(c.text), c.shown);
    }
}

PresenterState Recorded() {
    PresenterState s;
    // Carries a clear-screen sequence, so the report must escape the environment as well as the
    // replies.
    s.environment.term = "xterm\x1b[2J";
    s.environment.colorTerm = "truecolor";
    s.screenIsKeyboard = true;
    s.shownForm = DisplayForm::Sixel;
    s.sixelRegisters = 16;
    s.version = "XTerm(379)";
    DetectionRecord& r = s.detection;
    r.wanted = true;
    r.chosen = true;
    r.columns = 80;
    r.rows = 24;
    // These agree with the cell size set below: 480 / 80 = 6 and 312 / 24 = 13.
    r.pixelWidth = 480;
    r.pixelHeight = 312;
    r.query = "\x1b[>q\x1b[c";
    // Each reply is paired with the milliseconds after which it came.
    r.replies = {{3, "\x1bP>|XTerm(379)\x1b\\"}, {4, "\x1b[?1;0;16S"}, {5, "\x1b[?63;4c"}};
    s.cellWidth = 6;
    s.cellHeight = 13;
    return s;
}

TEST(DebugReport, SaysWhatWasReadAndHeardAndWhereEachChoiceCameFrom) {
    const std::string report = DebugReport(Recorded());
    // Looked for one by one, so the order of the lines is left open.
    for (const char* part :
         {"imglook: debug: environment: TERM=xterm\\e[2J ", "COLORTERM=truecolor", "TMUX unset",
          "TIOCGWINSZ: 80x24 cells, 480x312 pixels\n", "query sent: \\e[>q\\e[c\n",
          "reply after 3 ms: \\eP>|XTerm(379)\\e\\\\\n", "reply after 4 ms: \\e[?1;0;16S\n",
          "form: sixel (auto: ", "sixel registers 16 (the terminal's reply)",
          "cell: 6x13 pixels (TIOCGWINSZ)\n"}) {
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
    }
    for (const char c : report) {
        // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
        // 0x7e.
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "a control in the report";
    }
    // The same choice with nothing asked, heard or measured, so the report must give reasons and a
    // fallback cell, 8x18 being 1:2.25.
    PresenterState none = Recorded();
    none.detection.query.clear();
    none.detection.replies.clear();
    none.detection.pixelWidth = none.detection.pixelHeight = 0;
    none.cellWidth = none.cellHeight = 0;
    none.screenIsKeyboard = false;
    const std::string unasked = DebugReport(none);
    EXPECT_NE(unasked.find("query: none sent: the keyboard is not the screen's terminal"),
              std::string::npos)
        << unasked;
    EXPECT_NE(unasked.find("cell: 8x18 pixels (nothing told it: about 1:2.25)"), std::string::npos)
        << unasked;
    EXPECT_EQ(DebugReport(PresenterState{}),
              "imglook: debug: no graphics mode was set: no form chosen\n");
}

TEST(DebugReport, InsideTmuxThePassthroughAndHowToTurnItOn) {
    struct Case {
        const char* answer;
        bool passthrough;
    };
    // The answer has three fields split by bars: client features, client TERM and the
    // allow-passthrough value. Both 1 and all mean on, and empty fields before them still count as
    // an answer.
    for (const Case& c : {Case{"256,RGB,title|xterm-kitty|0", false},
                          Case{"256,RGB,title|xterm-kitty|1", true}, Case{"||all", true}}) {
        SCOPED_TRACE(c.answer);
        PresenterState s = Recorded();
        s.environment.tmux = true;
        s.detection.inTmux = true;
        s.detection.tmux = TmuxFactsOf(c.answer);
        EXPECT_TRUE(s.detection.tmux.answered);
        EXPECT_EQ(s.detection.tmux.passthrough, c.passthrough);
        const std::string report = DebugReport(s);
        EXPECT_NE(report.find("tmux: client terminal TERM="), std::string::npos) << report;
        // The command to turn it on must appear exactly when passthrough is off.
        EXPECT_EQ(report.find("tmux set -g allow-passthrough on") != std::string::npos,
                  !c.passthrough)
            << report;
    }
    EXPECT_FALSE(TmuxFactsOf("").answered);
    // An answer cut short keeps what it has, and the absent passthrough field reads as off.
    EXPECT_EQ(TmuxFactsOf("256,RGB").features, "256,RGB") << "the features alone";
    EXPECT_FALSE(TmuxFactsOf("256,RGB").passthrough);
}

}  // namespace
}  // namespace imglook
