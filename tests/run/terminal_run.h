// The built program under a pseudo-terminal: the fixtures the runs share.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "pcx_writer.h"
#include "render/picture_box.h"
#include "render/terminal_colours.h"
#include "support/png_file.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"
#include "support/waiting.h"
#include "util/sequences.h"

namespace imglook {

using test::Sleep;
using test::WaitForFile;

using test::PtyOptions;
using test::PtySession;
using test::TempDir;

inline constexpr char kReportPrompt[] = "Hit a key to display the file....";
inline constexpr char kFailurePrompt[] = "Hit any key to return to system";
// The last row of cells of a picture in symbols on an 80x25 terminal.
inline constexpr char kPictureEnd80x25[] = "\x1b[25;3H";

// The normal screen shows and the cursor is visible at the end of what the
// terminal received.
inline bool NormalScreenWithCursor(const std::string& screen) {
    const size_t enter = screen.rfind("\x1b[?1049h"), leave = screen.rfind("\x1b[?1049l");
    const size_t hide = screen.rfind("\x1b[?25l"), show = screen.rfind("\x1b[?25h");
    return (enter == std::string::npos || (leave != std::string::npos && leave > enter)) &&
           (hide == std::string::npos || (show != std::string::npos && show > hide));
}

inline int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TerminalRun : public testing::Test {
  protected:
    void SetUp() override {
        dir_.Write("card.pcx", TestCardFile(480));
        std::vector<uint8_t> notPcx = TestCardFile(480);
        notPcx[0] = 0;
        dir_.Write("notpcx.pcx", notPcx);
    }
    PtyOptions Options(std::vector<std::string> args) {
        PtyOptions o;
        o.args = std::move(args);
        o.workingDir = dir_.path();
        return o;
    }
    // The picture in true-colour symbols.
    PtyOptions Symbols(std::vector<std::string> args = {"card.pcx"}) {
        PtyOptions o = Options(std::move(args));
        o.extraEnv = {"IMGLOOK_DISPLAY=symbols", "COLORTERM=truecolor"};
        return o;
    }
    static void ExpectTerminalAsFound(PtySession& s) {
        EXPECT_TRUE(test::SameSettings(s.Settings(), s.InitialSettings()))
            << "the terminal's settings differ after the run";
    }
    TempDir dir_;
};

// The picture at a terminal that answers the query as a scripted fake.
class PictureAtTerminal : public TerminalRun {
  protected:
    static inline constexpr char kQueryEnd[] = "\x1b[c";
    static inline constexpr char kKittyReply[] = "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c";
    PtyOptions Auto() {
        PtyOptions o = Options({"card.pcx"});
        o.extraEnv = {"TERM=xterm-256color", "COLORTERM=truecolor"};
        return o;
    }
};

}  // namespace imglook
