// The built program's exit status and its one line on standard error for
// each way a run can end, headless as a script runs it and at a terminal.
#include <unistd.h>

#include <algorithm>

#include "platform/run/settings.h"
#include "run/terminal_run.h"

namespace imglook {
namespace {

// Why a default run refuses odd.pcx: in the refusal's line, or at a terminal,
// where the screen shows the refusal, as a note.
constexpr char kOddWhy[] =
    "has the vertical resolution 400, which names no display mode; IMGLOOK_MODE=fit shows the "
    "picture it holds";

// Where the run stands when the keys for it are sent at a terminal.
enum class Stop : uint8_t { None, Report, Picture, FailurePrompt };

// Standard output: a pipe (headless) or the terminal; or one that takes
// nothing: /dev/full, closed, or a pipe whose reader has gone.
enum class Output : uint8_t { Usual, Full, Closed, ReaderGone };

struct Outcome {
    const char* what;
    std::string file;
    std::string snapshot;  // IMGLOOK_SNAPSHOT, below the test's folder; empty: none
    bool inputEnds;        // standard input ends at the first key wait
    int status;
    std::string line;       // the outcome's one line on standard error, when that is a file
    Stop lastStop;          // at a terminal, where the last key is awaited
    std::string note = "";  // at a terminal, the note once the run has ended, in place of line
    Output output = Output::Usual;
};

class ExitStatus : public TerminalRun {
  protected:
    void SetUp() override {
        TerminalRun::SetUp();
        PcxHeader odd = StandardHeader(480);
        odd.vRes = 400;
        dir_.Write("odd.pcx", PcxFileBytes(odd, {}));
        dir_.Write("keys", std::string("kk"));
    }

    // The cases, one for each outcome the list of exit statuses names.
    std::vector<Outcome> Outcomes() const {
        const std::string snap = dir_.Join("snap.png");
        const std::string unwritable = dir_.Join("no/such/snap.png");
        const std::string oddLine =
            std::string("imglook: This file can not be displayed: odd.pcx (it ") + kOddWhy + ")\n";
        const std::string oddNote = std::string("imglook: note: odd.pcx ") + kOddWhy + "\n";
        return {
            {"picture shown", "card.pcx", "", false, 0, "", Stop::Picture},
            {"picture shown, snapshot written", "card.pcx", snap, false, 0, "", Stop::Picture},
            {"input ended at the report", "card.pcx", "", true, 0, "", Stop::None},
            {"failure report", "missing.pcx", "", false, 1,
             "imglook: File not found: missing.pcx (No such file or directory)\n",
             Stop::FailurePrompt},
            {"not a PCX file", "notpcx.pcx", "", false, 2,
             "imglook: This is not a PCX file: notpcx.pcx\n", Stop::None},
            {"not a PCX file, snapshot asked for", "notpcx.pcx", snap, false, 2,
             "imglook: This is not a PCX file: notpcx.pcx\n", Stop::None},
            {"cannot be displayed", "odd.pcx", "", false, 3, oddLine, Stop::Report, oddNote},
            {"cannot be displayed, snapshot asked for", "odd.pcx", snap, false, 3, oddLine,
             Stop::Report, oddNote},
            {"snapshot that cannot be written", "card.pcx", unwritable, false, 4,
             "imglook: cannot write snapshot " + unwritable + ": No such file or directory\n",
             Stop::Picture},
            {"snapshot, input ended before the picture", "card.pcx", snap, true, 4,
             "imglook: cannot write snapshot " + snap + ": the run ended before the picture\n",
             Stop::None},
            {"standard output full", "card.pcx", "", false, 1,
             "imglook: cannot write to standard output: card.pcx (No space left on device)\n",
             Stop::None, "", Output::Full},
            {"standard output closed", "card.pcx", "", false, 1,
             "imglook: cannot write to standard output: card.pcx (Bad file descriptor)\n",
             Stop::None, "", Output::Closed},
            {"standard output's reader gone", "card.pcx", "", false, 1,
             "imglook: cannot write to standard output: card.pcx (Broken pipe)\n", Stop::None, "",
             Output::ReaderGone},
        };
    }

    PtyOptions OptionsOf(const Outcome& c) {
        PtyOptions o = Options({c.file});
        o.extraEnv = {"IMGLOOK_DISPLAY=symbols"};
        if (!c.snapshot.empty()) o.extraEnv.push_back("IMGLOOK_SNAPSHOT=" + c.snapshot);
        switch (c.output) {
            case Output::Usual:
                break;
            case Output::Full:
                o.stdoutPath = "/dev/full";
                break;
            case Output::Closed:
                o.stdoutClosed = true;
                break;
            case Output::ReaderGone:
                o.inChild = [] {
                    int fds[2];
                    if (pipe(fds) != 0) _exit(126);
                    close(fds[0]);
                    dup2(fds[1], STDOUT_FILENO);
                    close(fds[1]);
                };
                break;
        }
        return o;
    }
};

TEST_F(ExitStatus, EveryStatusIsInTheList) {
    std::vector<int> listed;
    for (const ExitStatusMeaning& s : kExitStatuses) listed.push_back(s.status);
    EXPECT_EQ(listed, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const Outcome& c : Outcomes()) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), c.status), listed.end()) << c.what;
    }
}

TEST_F(ExitStatus, HeadlessEachOutcomeHasItsStatusAndLine) {
    // A script: keys from a file (or none), output to a pipe (or to one that
    // takes nothing, which ends the run), standard error
    // to a file that receives the one line; or to one that takes nothing
    // (full), which loses the line but not the outcome: the status is still
    // the outcome's, and a snapshot is still written.
    for (const bool errorsFull : {false, true}) {
        for (const Outcome& c : Outcomes()) {
            SCOPED_TRACE(std::string(c.what) + (errorsFull ? ", standard error full" : ""));
            std::filesystem::remove(dir_.Join("snap.png"));
            PtyOptions o = OptionsOf(c);
            o.stdoutToPipe = c.output == Output::Usual;
            if (c.inputEnds)
                o.stdinFromNull = true;
            else
                o.stdinFile = dir_.Join("keys");
            o.stderrFile = errorsFull ? "/dev/full" : dir_.Join("err.txt");
            PtySession s(o);
            EXPECT_EQ(ExitCode(s.Wait()), c.status);
            if (!errorsFull) {
                const std::string errors = test::ReadText(dir_.Join("err.txt"));
                EXPECT_EQ(errors, c.line);
                EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), c.status == 0 ? 0 : 1)
                    << "each status but 0 has its one line";
            }
            EXPECT_EQ(s.Screen(), "") << "headless: nothing reaches the terminal";
            EXPECT_EQ(std::filesystem::exists(dir_.Join("snap.png")),
                      c.snapshot == dir_.Join("snap.png") && c.status == 0);
        }
    }
}

TEST_F(ExitStatus, AtATerminalTheStatusIsTheSameAndTheLineComesAfterTheRestore) {
    // Standard error is the terminal: a failure's or snapshot's line comes
    // last of all, once the terminal is back as it was (after the normal
    // screen is back); the refused files' texts stay on the screen, with no
    // line beside them.
    for (const Outcome& c : Outcomes()) {
        SCOPED_TRACE(c.what);
        PtyOptions o = OptionsOf(c);
        o.stdinFromNull = c.inputEnds;
        PtySession s(o);
        switch (c.lastStop) {
            case Stop::None:
                break;
            case Stop::Report:
                ASSERT_TRUE(s.WaitFor(kReportPrompt)) << s.Screen();
                s.Send("k");
                break;
            case Stop::Picture:
                ASSERT_TRUE(s.WaitFor(kReportPrompt)) << s.Screen();
                s.Send("k");
                ASSERT_TRUE(s.WaitFor("\x1b[?1049h")) << s.Screen();
                s.Send("k");
                break;
            case Stop::FailurePrompt:
                ASSERT_TRUE(s.WaitFor(kFailurePrompt)) << s.Screen();
                s.Send("x");  // typed during the pause, discarded at its end
                ASSERT_TRUE(s.WaitTypeAheadTaken()) << "the pause over";
                s.Send("k");
                break;
        }
        EXPECT_EQ(ExitCode(s.Wait()), c.status);
        const std::string screen = s.Screen();
        const bool lineAtTheTerminal = c.status == 1 || c.status == 4;
        std::string tail = (lineAtTheTerminal ? c.line : "") + c.note;
        for (size_t at = tail.find('\n'); at != std::string::npos; at = tail.find('\n', at + 2)) {
            tail.replace(at, 1, "\r\n");
        }
        EXPECT_TRUE(screen.ends_with(tail)) << testing::PrintToString(
            screen.substr(screen.size() - std::min<size_t>(screen.size(), 200)));
        if (tail.empty()) {
            EXPECT_EQ(screen.find("imglook:"), std::string::npos) << "no line at the terminal";
        } else if (lineAtTheTerminal && c.lastStop == Stop::Picture) {
            EXPECT_GT(screen.rfind(tail), screen.rfind("\x1b[?1049l"))
                << "the line comes once the normal screen is back";
        }
        ExpectTerminalAsFound(s);
    }
}

}  // namespace
}  // namespace imglook
