// Inside tmux that lets escape sequences through: the query and the picture
// through tmux's passthrough to the terminal outside, in the pane's cells,
// removed at the end; symbols where tmux does not let them through.
#include "platform/screen/tmux_passthrough.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "pcx_writer.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

TEST(TmuxPassthrough, WrappedWithEveryEscapeDoubled) {
    EXPECT_EQ(ThroughTmux("\x1b[1;5H\x1b_Ga=d\x1b\\"),
              "\x1bPtmux;\x1b\x1b[1;5H\x1b\x1b_Ga=d\x1b\x1b\\\x1b\\");
    EXPECT_EQ(ThroughTmux(""), "\x1bPtmux;\x1b\\");
    EXPECT_EQ(ErasedThroughTmux(DisplayForm::Kitty), ThroughTmux(kKittyDelete));
    EXPECT_EQ(ErasedThroughTmux(DisplayForm::Sixel), "");
}

TEST(TmuxPassthrough, ThePanesPlaceOnTheTerminalOutside) {
    struct Case {
        const char* answer;
        std::pair<int, int> origin;
    };
    for (const Case& c :
         {Case{"RGB|xterm|0|0|off|bottom|1", {0, 0}}, Case{"RGB|xterm|0|41|on|bottom|1", {0, 41}},
          Case{"RGB|xterm|12|0|on|top|1", {13, 0}}, Case{"RGB|xterm|12|0|3|top|1", {15, 0}},
          Case{"RGB|xterm|12|0|off|top|1", {12, 0}}}) {
        const TmuxFacts facts = TmuxFactsOf(c.answer);
        EXPECT_TRUE(facts.passthrough) << c.answer;
        EXPECT_EQ(PaneOrigin(facts), c.origin) << c.answer;
    }
    TerminalEnvironment env;
    env.term = "tmux-256color";
    env.tmux = true;
    env.tmuxRgb = true;
    const TerminalEnvironment outside =
        OutsideTmux(env, TmuxFactsOf("RGB|xterm-kitty|0|0|on|bottom|1"));
    EXPECT_EQ(outside.term, "xterm-kitty");
    EXPECT_FALSE(outside.tmux);
}

// The built program inside a tmux whose server is a stand-in that answers
// as told, at a fake terminal outside that answers the query.
TEST(TmuxPassthrough, ThePictureThroughTmuxWhereItLetsItThrough) {
    struct Case {
        const char* what;
        const char* answer;  // tmux's
        const char* reply;   // the terminal outside's, through tmux; empty: no query
        const char* start;   // the picture, as it begins after its place
        const char* end;     // what takes it off at the end
        int top, left;       // the pane's first cell outside (through tmux)
    };
    const test::TempDir dir;
    dir.Write("card.pcx", TestCardFile(480));
    for (const Case& c : {
             Case{"kitty outside", "RGB|xterm-kitty|0|0|off|bottom|1", "\x1b[6;20;9t\x1b[?62;c",
                  "H\x1b\x1b_Ga=T,f=100,", "\x1bPtmux;\x1b\x1b_Ga=d,", 0, 0},
             Case{"xterm as a VT340 outside, the pane beside another", "RGB|xterm|2|41|on|top|1",
                  "\x1b[?1;0;256S\x1b[?63;1;2;4c", "H\x1b\x1bPq\"", "", 3, 41},
             Case{"passthrough off", "RGB|xterm-kitty|0|0|off|bottom|0", "", "\x1b[48;2;", "", 0,
                  0},
         }) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.Join("bin"));
        std::filesystem::create_directory(dir.Join("bin"));
        const std::string tmux =
            dir.Write("bin/tmux", std::string("#!/bin/sh\necho '") + c.answer + "'\n");
        std::filesystem::permissions(tmux, std::filesystem::perms::owner_all);
        test::PtyOptions o;
        o.args = {"card.pcx"};
        o.workingDir = dir.path();
        o.pixelWidth = 720;
        o.pixelHeight = 480;
        o.extraEnv = {"TERM=tmux-256color", "TMUX=/tmp/none,1,0",
                      "PATH=" + dir.Join("bin") + ":/bin", "COLORTERM=truecolor"};
        test::PtySession s(o);
        ASSERT_TRUE(s.WaitFor("Hit a key to display the file"));
        s.Send("k");
        if (*c.reply != '\0') {
            ASSERT_TRUE(s.WaitFor("\x1bPtmux;\x1b\x1b[>q")) << "the query through tmux";
            s.Send(c.reply);
        }
        ASSERT_TRUE(s.WaitFor(c.start)) << "the picture";
        s.Send("k");
        EXPECT_EQ(s.Wait(), 0);
        const std::string screen = s.Screen();
        if (*c.reply != '\0') {
            // Placed through tmux at a cell of the pane, as the terminal
            // outside counts them.
            const size_t through = screen.rfind("\x1bPtmux;\x1b\x1b[", screen.find(c.start));
            ASSERT_NE(through, std::string::npos);
            int row = 0, column = 0;
            ASSERT_EQ(std::sscanf(screen.c_str() + through + 10, "%d;%dH", &row, &column), 2);
            EXPECT_GE(row - 1, c.top);
            EXPECT_LT(row - 1, c.top + 25);
            EXPECT_GE(column - 1, c.left);
            EXPECT_LT(column - 1, c.left + 80);
        }
        if (*c.end != '\0') {
            EXPECT_NE(screen.find(c.end, screen.find(c.start)), std::string::npos)
                << "taken off at the end";
        }
        if (*c.reply == '\0') {
            EXPECT_EQ(screen.find("\x1bPtmux;"), std::string::npos) << "nothing through tmux";
        }
    }
}

}  // namespace
}  // namespace imglook
