// The built program under a pseudo-terminal: what a user at a terminal sees,
// and the terminal as it was after every kind of ending.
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
#include "platform/screen/forms/terminal_colours.h"
#include "platform/screen/picture_box.h"
#include "platform/util/sequences.h"
#include "support/png_file.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"
#include "support/waiting.h"

namespace imglook {
namespace {

using test::Sleep;
using test::WaitForFile;

using test::PtyOptions;
using test::PtySession;
using test::TempDir;

constexpr char kReportPrompt[] = "Hit a key to display the file....";
constexpr char kFailurePrompt[] = "Hit any key to return to system";
// The last row of cells of a picture in symbols on an 80x25 terminal.
constexpr char kPictureEnd80x25[] = "\x1b[25;7H";

int ExitCode(int status) {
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
    static void ExpectTerminalAsFound(PtySession& s) {
        EXPECT_TRUE(test::SameSettings(s.Settings(), s.InitialSettings()))
            << "the terminal's settings differ after the run";
    }
    TempDir dir_;
};

TEST_F(TerminalRun, ReportKeyAndNormalEnd) {
    PtySession s(Options({"card.pcx"}));
    ASSERT_TRUE(s.WaitFor(kReportPrompt)) << s.Screen();
    EXPECT_NE(s.Screen().find("\x1b[H\x1b[2JFile: CARD.PCX\r\nManufacturer code:          A\r\n"),
              std::string::npos);
    EXPECT_FALSE(test::SameSettings(s.Settings(), s.InitialSettings())) << "raw while running";
    s.Send("#");
    ASSERT_TRUE(s.WaitFor("\x1b[?1049h")) << "the key was read: the graphics screen";
    EXPECT_TRUE(s.Running()) << "the picture waits for its own key";
    s.Send("#");
    EXPECT_EQ(ExitCode(s.Wait()), 0);
    EXPECT_EQ(s.Screen().find('#'), std::string::npos) << "the keys are not echoed";
    ExpectTerminalAsFound(s);
}

TEST_F(TerminalRun, CtrlCIsAnOrdinaryKey) {
    PtySession s(Options({"card.pcx"}));
    ASSERT_TRUE(s.WaitFor(kReportPrompt));
    // An ignored signal is dropped as it is sent; one that ends the process
    // would end it before it reads the key sent after it.
    s.Signal(SIGINT);
    s.Send("\x03");
    ASSERT_TRUE(s.WaitFor("\x1b[?1049h")) << "SIGINT does not interrupt; Ctrl-C is the key";
    s.Signal(SIGINT);
    s.Send("\x03");
    EXPECT_EQ(ExitCode(s.Wait()), 0);
    ExpectTerminalAsFound(s);
}

TEST_F(TerminalRun, TypeAheadEndsTheWait) {
    PtySession s(Options({"card.pcx"}));
    s.Send("xy");  // typed before the report: ends both waits
    EXPECT_EQ(ExitCode(s.Wait()), 0) << s.Screen();
    EXPECT_NE(s.Screen().find(kReportPrompt), std::string::npos);
    ExpectTerminalAsFound(s);
}

TEST_F(TerminalRun, FailurePromptWaitsForAFreshKey) {
    PtyOptions o = Options({"missing.pcx"});
    o.jobControl = true;
    PtySession s(o);
    ASSERT_TRUE(s.WaitFor(kFailurePrompt)) << s.Screen();
    s.Send("early");  // typed during the pause: discarded
    ASSERT_TRUE(s.WaitTypeAheadTaken()) << "taken from the terminal after the pause";
    // Stopped and continued, the prompt is drawn again by its key wait, which
    // a key taken from the pause would have ended.
    s.Signal(SIGTSTP);
    ASSERT_TRUE(s.WaitStopped());
    const size_t stopped = s.Screen().size();
    s.Foreground();
    ASSERT_TRUE(s.WaitFor(kFailurePrompt, 5000, stopped)) << "the prompt still waits";
    EXPECT_NE(s.Screen().find("\r\nFile not found in module IMGLOOK  at address 1A2F:0031\r\n\r\n" +
                              std::string(kFailurePrompt)),
              std::string::npos)
        << s.Screen();
    EXPECT_EQ(s.Screen().find("imglook:"), std::string::npos)
        << "standard error is the terminal: no line for scripts";
    s.Send("k");
    EXPECT_EQ(ExitCode(s.Wait()), 1);
    ExpectTerminalAsFound(s);
}

TEST_F(TerminalRun, NoFailurePromptWhenOutputIsRedirected) {
    PtyOptions o = Options({"missing.pcx"});
    o.stdoutToPipe = true;
    PtySession s(o);
    EXPECT_EQ(ExitCode(s.Wait()), 1);
    EXPECT_EQ(s.PipedOutput(), "\r\nFile not found in module IMGLOOK  at address 1A2F:0031\r\n");
    EXPECT_EQ(s.Screen().find(kFailurePrompt), std::string::npos);
    ExpectTerminalAsFound(s);
}

TEST_F(TerminalRun, ErrorLinesForScripts) {
    // Standard error is a file: each failure adds its one line there, with the
    // name as given and the system's reason; a normal end adds nothing.
    std::filesystem::create_directory(dir_.Join("sub"));
    std::filesystem::create_symlink("loop.pcx", dir_.Join("loop.pcx"));
    dir_.Write("FAILREAD.PCX", TestCardFile(350));
    dir_.Write("keys", std::string("kk"));
    const std::string longName(300, 'n');
    struct Case {
        std::vector<std::string> args;
        std::string line;  // all that standard error receives
        const char* locale = nullptr;
    };
    const Case cases[] = {
        {{"nosuch.pcx"}, "imglook: File not found: nosuch.pcx (No such file or directory)\n"},
        {{"nodir/x.pcx"}, "imglook: Path not found: nodir/x.pcx (No such file or directory)\n"},
        {{"card.pcx/x"}, "imglook: Path not found: card.pcx/x (Not a directory)\n"},
        {{"sub"}, "imglook: Path/File access error: sub (Is a directory)\n"},
        {{"loop.pcx"},
         "imglook: Path/File access error: loop.pcx (Too many levels of symbolic links)\n"},
        {{longName}, "imglook: Bad file name: " + longName + " (File name too long)\n"},
        {{"a  b.pcx", "c"}, "imglook: File not found: a  b.pcx c (No such file or directory)\n"},
        {{"pic[1].pcx"}, "imglook: Bad file name: pic[1].pcx\n"},
        {{"C:X.PCX"}, "imglook: Device unavailable: C:X.PCX\n"},
        {{}, "imglook: Bad file name or number\n"},
        {{"a\x1b[2Jb\r.pcx"}, "imglook: Bad file name: a?[2Jb?.pcx\n"},
        // What the user's terminal would take as a C1 control is masked too.
        {{"AB\x9b"
          "2JCD.pcx"},
         "imglook: Bad file name: AB?2JCD.pcx\n",
         "C"},
        {{"AB\xc2\x9b"
          "2J\xe9.pcx"},
         "imglook: Bad file name: AB?2J?.pcx\n",
         "C.UTF-8"},
        {{"caf\xc3\xa9.pcx"},
         "imglook: File not found: caf\xc3\xa9.pcx (No such file or directory)\n",
         "C.UTF-8"},
        {{"failread.pcx"}, "imglook: Device I/O error: failread.pcx (Input/output error)\n"},
        // Error numbers of an open that no real file here gives, from the
        // preloaded table of names.
        {{"EACCES.PCX"}, "imglook: Path/File access error: EACCES.PCX (Permission denied)\n"},
        {{"EMFILE.PCX"}, "imglook: Too many files: EMFILE.PCX (Too many open files)\n"},
        {{"ENXIO.PCX"}, "imglook: Device unavailable: ENXIO.PCX (No such device or address)\n"},
        {{"ETXTBSY.PCX"}, "imglook: Permission denied: ETXTBSY.PCX (Text file busy)\n"},
        {{"card.pcx"}, ""},
        {{"notpcx.pcx"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no name" : c.args[0].substr(0, 20));
        PtyOptions o = Options(c.args);
        o.stdoutToPipe = true;
        o.stdinFile = dir_.Join("keys");
        o.stderrFile = dir_.Join("err.txt");
        o.extraEnv = {"LD_PRELOAD=" FAILING_READ_LIBRARY ":" FAILING_OPEN_LIBRARY,
                      "ASAN_OPTIONS=verify_asan_link_order=0"};
        if (c.locale != nullptr) o.extraEnv.push_back(std::string("LC_ALL=") + c.locale);
        PtySession s(o);
        EXPECT_EQ(ExitCode(s.Wait()), c.line.empty() ? 0 : 1);
        EXPECT_EQ(test::ReadText(dir_.Join("err.txt")), c.line);
        if (!c.line.empty()) {
            const std::string text = c.line.substr(9, c.line.find_first_of(":\n", 9) - 9);
            EXPECT_NE(s.PipedOutput().find("\r\n" + text + " in module IMGLOOK  at address"),
                      std::string::npos)
                << "the report itself is unchanged: " << s.PipedOutput();
        }
    }
}

TEST_F(TerminalRun, LinesForAStandardErrorAtTheTerminalComeAfterTheRun) {
    // Standard error is the terminal: a line written at the start would be
    // cleared away with the screen, one written while the picture is shown
    // would stand under it on the alternate screen; both come after the end's
    // clear.
    struct Case {
        const char* what;
        std::vector<std::string> env;
        int exitCode;
        std::string tail;
    };
    for (const Case& c : {
             Case{"warnings about the settings",
                  {"IMGLOOK_DISPLAY=symbol", "IMGLOOK_MODE=fitt"},
                  0,
                  "imglook: IMGLOOK_DISPLAY: unknown form, using auto\r\n"
                  "imglook: IMGLOOK_MODE: unknown mode, using header\r\n"},
             Case{"a snapshot that cannot be written",
                  {"IMGLOOK_SNAPSHOT=no/such/snap.png"},
                  1,
                  "imglook: cannot write snapshot no/such/snap.png: No such file or "
                  "directory\r\n"},
         }) {
        SCOPED_TRACE(c.what);
        PtyOptions o = Options({"card.pcx"});
        o.extraEnv = c.env;
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor(kReportPrompt)) << s.Screen();
        s.Send("k");
        s.Send("k");
        EXPECT_EQ(ExitCode(s.Wait()), c.exitCode);
        const std::string screen = s.Screen();
        EXPECT_TRUE(screen.ends_with("\x1b[H\x1b[2J" + c.tail))
            << screen.substr(screen.size() - std::min<size_t>(screen.size(), 200));
        ExpectTerminalAsFound(s);
    }
}

TEST_F(TerminalRun, RedirectedOutputStillShowsTheScreen) {
    PtyOptions o = Options({"card.pcx"});
    o.stdoutToPipe = true;
    PtySession s(o);
    ASSERT_TRUE(s.WaitFor(kReportPrompt));
    s.Send("kk");
    EXPECT_EQ(ExitCode(s.Wait()), 0);
    const std::string piped = s.PipedOutput();
    EXPECT_TRUE(piped.starts_with("File: CARD.PCX\r\n")) << piped;
    EXPECT_TRUE(piped.ends_with(std::string(kReportPrompt) + "\r\n"));
    EXPECT_EQ(piped.find('\x1b'), std::string::npos) << "the clear is for the screen only";
}

TEST_F(TerminalRun, BothStreamsRedirectedLeaveTheTerminalAlone) {
    // A script at a terminal: `imglook F.PCX </dev/null | grep Reso`, or keys
    // from a file. The run is headless and writes nothing to that terminal.
    dir_.Write("keys", std::string("ab"));
    struct Case {
        const char* what;
        const char* name;
        bool keysFromFile;   // else /dev/null
        std::string output;  // how standard output begins
        int status;
    };
    const Case cases[] = {
        {"report, input at its end", "card.pcx", false, "File: CARD.PCX\r\n", 0},
        {"report and picture", "card.pcx", true, "File: CARD.PCX\r\n", 0},
        {"not a PCX file", "notpcx.pcx", true, "This is not a PCX file!\r\n", 0},
        {"failure", "missing.pcx", true, "\r\nFile not found in module IMGLOOK ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string snapshot = dir_.Join("snap.png");
        std::filesystem::remove(snapshot);
        PtyOptions o = Options({c.name});
        o.stdoutToPipe = true;
        if (c.keysFromFile)
            o.stdinFile = dir_.Join("keys");
        else
            o.stdinFromNull = true;
        o.extraEnv = {"IMGLOOK_SNAPSHOT=" + snapshot};
        PtySession s(o);
        EXPECT_EQ(ExitCode(s.Wait()), c.status);
        EXPECT_EQ(s.Screen(), "") << "nothing reaches the terminal";
        EXPECT_TRUE(s.PipedOutput().starts_with(c.output)) << s.PipedOutput();
        EXPECT_EQ(std::filesystem::exists(snapshot), std::string(c.what) == "report and picture")
            << "the picture is made in memory all the same";
        ExpectTerminalAsFound(s);
    }
}

// Where a run is when it is ended.
enum class Stage : uint8_t { ReportWait, PictureWait, Drawing, FailurePrompt, Start };

// The normal screen shows and the cursor is visible at the end of what the
// terminal received.
bool NormalScreenWithCursor(const std::string& screen) {
    const size_t enter = screen.rfind("\x1b[?1049h"), leave = screen.rfind("\x1b[?1049l");
    const size_t hide = screen.rfind("\x1b[?25l"), show = screen.rfind("\x1b[?25h");
    return (enter == std::string::npos || (leave != std::string::npos && leave > enter)) &&
           (hide == std::string::npos || (show != std::string::npos && show > hide));
}

// The report reaches the terminal only as the screen draws it: after a clear,
// or at the top when the screen is drawn again.
bool ReportOnlyFromTheScreen(const std::string& screen) {
    for (size_t at = screen.find("File: "); at != std::string::npos;
         at = screen.find("File: ", at + 1)) {
        const std::string before = screen.substr(0, at);
        if (!before.ends_with("\x1b[2J") && !before.ends_with("\x1b[1;1H")) return false;
    }
    return true;
}

// A writer that has put the start of a picture into a FIFO and stays until
// Close(), as `cat PICTURE >FIFO` does until it has written everything.
class FifoWriter {
  public:
    FifoWriter(const std::string& path, std::vector<uint8_t> bytes)
        : fd_(open(path.c_str(), O_RDWR | O_NONBLOCK)) {
        EXPECT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    ~FifoWriter() { Close(); }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

TEST_F(TerminalRun, EveryEndingRestoresTheTerminal) {
    PcxHeader odd = StandardHeader(480);
    odd.vRes = 400;
    dir_.Write("odd.pcx", PcxFileBytes(odd, {}));
    ASSERT_EQ(mkfifo(dir_.Join("fifo.pcx").c_str(), 0600), 0);
    enum class Streams : uint8_t { Terminal, InputFromNull, InputClosed, OutputClosed };
    struct Case {
        std::string what;
        std::string file;
        Stage stage;
        int signal;    // sent at the stage; 0: the run goes on with keys
        int exitCode;  // when no signal ends it
        Streams streams = Streams::Terminal;
        bool stopAndContinue = false;  // stopped at the stage and continued
        std::string keys = "k";        // what ends the run from the stage
        bool fifoWriter = false;       // file is a FIFO that a writer fills once
        bool background = false;       // continued first in the background (`bg`)
    };
    std::vector<Case> cases = {
        {"normal end", "card.pcx", Stage::PictureWait, 0, 0},
        {"not a PCX file", "notpcx.pcx", Stage::Start, 0, 0},
        {"refused display", "odd.pcx", Stage::ReportWait, 0, 0},
        {"failure report", "missing.pcx", Stage::FailurePrompt, 0, 1},
        {"end of redirected input", "card.pcx", Stage::Start, 0, 0, Streams::InputFromNull},
        {"standard input closed", "card.pcx", Stage::Start, 0, 0, Streams::InputClosed},
        {"standard output closed", "card.pcx", Stage::PictureWait, 0, 0, Streams::OutputClosed},
        {"a FIFO with no writer", "fifo.pcx", Stage::Start, 0, 0},
        {"a FIFO written once", "fifo.pcx", Stage::PictureWait, 0, 0, Streams::Terminal, false, "k",
         true},
        {"stopped and continued at the report", "card.pcx", Stage::ReportWait, 0, 0,
         Streams::Terminal, true, "kk"},
        {"stopped and continued at the picture", "card.pcx", Stage::PictureWait, 0, 0,
         Streams::Terminal, true},
        {"stopped and continued at the failure prompt", "missing.pcx", Stage::FailurePrompt, 0, 1,
         Streams::Terminal, true},
        {"stopped, continued in the background, then in the foreground", "card.pcx",
         Stage::PictureWait, 0, 0, Streams::Terminal, true, "k", false, true},
    };
    for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        const std::string name = sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "SIGQUIT";
        cases.push_back({name + " at the report", "card.pcx", Stage::ReportWait, sig, 0});
        cases.push_back({name + " at the picture", "card.pcx", Stage::PictureWait, sig, 0});
        cases.push_back({name + " while the picture is drawn", "card.pcx", Stage::Drawing, sig, 0});
        cases.push_back(
            {name + " at the failure prompt", "missing.pcx", Stage::FailurePrompt, sig, 0});
    }
    const TerminalGeometry kLarge{300, 90, 8, 16};
    const PictureBox largeBox = FitPicture(kLarge, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions o = Options({c.file});
        o.extraEnv = {"IMGLOOK_DISPLAY=symbols", "COLORTERM=truecolor"};
        o.stdinFromNull = c.streams == Streams::InputFromNull;
        o.stdinClosed = c.streams == Streams::InputClosed;
        o.stdoutClosed = c.streams == Streams::OutputClosed;
        o.coreDumps = true;
        o.jobControl = c.stopAndContinue;
        std::optional<FifoWriter> writer;
        if (c.fifoWriter) {
            std::vector<uint8_t> start = TestCardFile(480);
            start.resize(4096);
            writer.emplace(dir_.Join(c.file), start);
        }
        PtySession s(o);
        switch (c.stage) {
            case Stage::Start:
                break;
            case Stage::ReportWait:
                ASSERT_TRUE(s.WaitFor(kReportPrompt));
                break;
            case Stage::PictureWait:
                ASSERT_TRUE(s.WaitFor(kReportPrompt));
                if (writer) writer->Close();  // gone before the second open
                s.Send("k");
                ASSERT_TRUE(s.WaitFor(kPictureEnd80x25)) << "the picture drawn whole";
                break;
            case Stage::Drawing:
                // A large terminal that reads nothing once the picture's first
                // cell has come: the picture's output fills it, and the program
                // waits in the middle of drawing.
                ASSERT_TRUE(s.WaitFor(kReportPrompt));
                s.Resize(kLarge.columns, kLarge.rows, kLarge.columns * 8, kLarge.rows * 16);
                s.Send("k");
                ASSERT_TRUE(s.WaitFor(CursorTo(largeBox.row, largeBox.column)))
                    << "the picture's first cell";
                break;
            case Stage::FailurePrompt:
                ASSERT_TRUE(s.WaitFor(kFailurePrompt));
                s.Send("x");  // typed during the pause, discarded at its end
                ASSERT_TRUE(s.WaitTypeAheadTaken()) << "the pause over";
                break;
        }
        if (c.stopAndContinue) {
            // Stopped, the terminal is as found; continued, raw again, and
            // the screen drawn afresh.
            s.Signal(SIGTSTP);
            ASSERT_TRUE(s.WaitStopped()) << "stopped";
            if (c.stage == Stage::PictureWait) {
                ASSERT_TRUE(s.WaitFor("\x1b[?1049l"));
            }
            ExpectTerminalAsFound(s);
            EXPECT_TRUE(NormalScreenWithCursor(s.Screen()));
            const size_t stopped = s.Screen().size();
            if (c.background) {
                // `bg`: the shell has the terminal. Taking raw mode back from
                // the background stops the run again, before it draws anything.
                s.Signal(SIGCONT);
                ASSERT_TRUE(s.WaitStopped()) << "stopped again in the background";
                s.ReadFor(100);
                EXPECT_EQ(s.Screen().find('\x1b', stopped), std::string::npos)
                    << "drawn in the background: " << s.Screen().substr(stopped, 100);
                ExpectTerminalAsFound(s);
            }
            s.Foreground();
            const std::string blackErase =
                std::string(BlackBackground(SymbolColours::TrueColour)) + "\x1b[H\x1b[2J";
            const std::string redrawn = c.stage == Stage::PictureWait  ? blackErase
                                        : c.stage == Stage::ReportWait ? kReportPrompt
                                                                       : kFailurePrompt;
            ASSERT_TRUE(s.WaitFor(redrawn, 5000, stopped)) << "drawn again";
            EXPECT_FALSE(test::SameSettings(s.Settings(), s.InitialSettings())) << "raw again";
            if (c.stage == Stage::PictureWait) {
                EXPECT_NE(s.Screen().find("\x1b[?1049h", stopped), std::string::npos);
            }
        }
        if (c.signal != 0)
            s.Signal(c.signal);
        else if (c.stage != Stage::Start)
            s.Send(c.keys);
        const int status = s.Wait();
        if (c.signal != 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
            EXPECT_FALSE(WCOREDUMP(status)) << "no core dump";
        } else {
            EXPECT_EQ(ExitCode(status), c.exitCode);
        }
        for (const std::string& name : dir_.Listing()) {
            EXPECT_FALSE(name.starts_with("core")) << "left behind: " << name;
        }
        ExpectTerminalAsFound(s);
        EXPECT_TRUE(NormalScreenWithCursor(s.Screen()));
        EXPECT_TRUE(ReportOnlyFromTheScreen(s.Screen())) << "the report is shown once";
        if (c.streams == Streams::InputFromNull) {
            EXPECT_TRUE(s.Screen().ends_with(std::string(kReportPrompt) + "\r\n"))
                << "the report stands: " << s.Screen();
        }
        if (c.stage == Stage::Drawing) {
            EXPECT_EQ(s.Screen().find(CursorTo(largeBox.row + largeBox.rows - 1, largeBox.column)),
                      std::string::npos)
                << "ended before the picture's last row";
        }
    }
}

TEST_F(TerminalRun, FailureWhileThePictureIsDrawn) {
    // The disk fails behind the header: the report comes on the graphics
    // screen, the prompt waits, and the terminal comes back whole.
    dir_.Write("FAILREAD.PCX", TestCardFile(350));
    PtyOptions o = Options({"failread.pcx"});
    o.extraEnv = {"IMGLOOK_DISPLAY=symbols", "LD_PRELOAD=" FAILING_READ_LIBRARY,
                  "ASAN_OPTIONS=verify_asan_link_order=0"};
    PtySession s(o);
    ASSERT_TRUE(s.WaitFor(kReportPrompt)) << s.Screen();
    s.Send("k");
    ASSERT_TRUE(s.WaitFor(kFailurePrompt)) << s.Screen();
    const std::string screen = s.Screen();
    const size_t graphics = screen.find("\x1b[?1049h");
    const size_t report = screen.find("Device I/O error in module IMGLOOK  at address 1B4E:0112");
    ASSERT_NE(graphics, std::string::npos);
    EXPECT_GT(report, graphics) << "reported on the graphics screen";
    // An 80x25 terminal of unknown cell size: text line n of the 640x350
    // screen stands on terminal row n.
    EXPECT_NE(screen.find("\x1b[2;7H\x1b[0;97;40mDevice I/O error"), std::string::npos);
    EXPECT_NE(screen.find("\x1b[4;7H\x1b[0;97;40mHit any key"), std::string::npos);
    // On the graphics screen the prompt is drawn as its key wait begins,
    // after the pause.
    s.Send("k");
    EXPECT_EQ(ExitCode(s.Wait()), 1);
    ExpectTerminalAsFound(s);
    EXPECT_TRUE(NormalScreenWithCursor(s.Screen()));
}

TEST_F(TerminalRun, OneKeyEndsOneWait) {
    struct Case {
        const char* what;
        std::vector<std::string> parts;  // sent with a pause between them
        int pauseMs = 0;
    };
    const Case cases[] = {
        {"a cursor key", {"\x1b[A"}},
        {"a function key", {"\x1b[24~"}},
        {"a character in UTF-8", {"\xc3\xa9"}},
        {"an emoji", {"\xf0\x9f\x98\x80"}},
        // Over a slow link the parts of a sequence may come tens of ms apart.
        {"a cursor key in two parts", {"\x1b", "[A"}, 50},
        {"a function key in three parts", {"\x1b[", "2", "4~"}, 50},
        // Nothing follows it within the gap a sequence may take: Esc itself.
        {"a lone Esc", {"\x1b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions o = Options({"card.pcx"});
        o.extraEnv = {"IMGLOOK_DISPLAY=symbols", "COLORTERM=truecolor"};
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor(kReportPrompt));
        for (size_t i = 0; i < c.parts.size(); ++i) {
            if (i > 0) Sleep(c.pauseMs);
            s.Send(c.parts[i]);
        }
        ASSERT_TRUE(s.WaitFor("\x1b[25;7H")) << "the picture, drawn as its key wait begins";
        // A redraw comes from a later poll of the same wait, after the rest of
        // the key would have ended it as keys.
        s.Resize(120, 40);
        s.Signal(SIGWINCH);
        EXPECT_TRUE(s.WaitFor("\x1b[40;7H")) << "one key, so the picture's wait goes on";
        s.Send("k");
        EXPECT_EQ(ExitCode(s.Wait()), 0);
        ExpectTerminalAsFound(s);
    }
}

TEST_F(TerminalRun, FileGoneBeforeTheDisplay) {
    PtySession s(Options({"card.pcx"}));
    ASSERT_TRUE(s.WaitFor(kReportPrompt));
    ASSERT_EQ(unlink(dir_.Join("card.pcx").c_str()), 0);
    s.Send("k");
    ASSERT_TRUE(s.WaitFor(kFailurePrompt)) << s.Screen();
    EXPECT_NE(s.Screen().find("File not found in module IMGLOOK  at address 1B4E:0029"),
              std::string::npos);
    s.Send("x");  // typed during the pause, discarded at its end
    ASSERT_TRUE(s.WaitTypeAheadTaken()) << "the pause over";
    s.Send("k");
    EXPECT_EQ(ExitCode(s.Wait()), 1);
    ExpectTerminalAsFound(s);
}

// The picture at a terminal that answers the query as a scripted fake.
class PictureAtTerminal : public TerminalRun {
  protected:
    static constexpr char kQueryEnd[] = "\x1b[c";
    static constexpr char kKittyReply[] = "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c";
    PtyOptions Auto() {
        PtyOptions o = Options({"card.pcx"});
        o.extraEnv = {"TERM=xterm-256color", "COLORTERM=truecolor"};
        return o;
    }
};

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
    const char* kSymbols80x25 = "\x1b[25;7H";
    const char* kSymbols120x40 = "\x1b[40;7H";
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

TEST_F(PictureAtTerminal, ResizeRedrawsToTheNewSize) {
    PtyOptions o = Options({"card.pcx"});
    o.extraEnv = {"IMGLOOK_DISPLAY=symbols", "COLORTERM=truecolor"};
    PtySession s(o);
    ASSERT_TRUE(s.WaitFor(kReportPrompt));
    s.Send("k");
    ASSERT_TRUE(s.WaitFor("\x1b[25;7H")) << "an 80x25 picture ends on row 25";
    EXPECT_EQ(s.Screen().find("\x1b[40;"), std::string::npos);
    s.Resize(120, 40);
    s.Signal(SIGWINCH);
    EXPECT_TRUE(s.WaitFor("\x1b[40;7H")) << "a 120x40 picture ends on row 40";
    // A burst of resizes 20 ms apart, read as they come, is drawn once, at
    // the size it settles on.
    const std::string draw = std::string(BlackBackground(SymbolColours::TrueColour)) + "\x1b[H";
    const size_t before = s.Screen().size();
    for (int step = 1; step <= 5; ++step) {
        s.Resize(120 + 4 * step, 40 + step);
        s.Signal(SIGWINCH);
        s.ReadFor(20);
    }
    EXPECT_TRUE(s.WaitFor("\x1b[45;11H", 5000, before)) << "a 140x45 picture ends on row 45";
    s.ReadFor(200);  // time enough for a redraw too many to show
    const std::string burst = s.Screen().substr(before);
    size_t draws = 0;
    for (size_t at = burst.find(draw); at != std::string::npos; at = burst.find(draw, at + 1)) {
        ++draws;
    }
    EXPECT_EQ(draws, 1u) << "one redraw for the burst";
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
         {20000, 10000, 8, 16}},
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
         {80, 24, 8, 16, 99999, 99999}},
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
    for (const char* library : {"libpng", "libsixel"}) {
        if (maps.find(library) != std::string::npos) loaded += std::string(library) + " ";
    }
    return loaded;
}

TEST_F(PictureAtTerminal, EachRunLoadsOnlyTheLibraryItNeeds) {
    // Looked at once the picture is on its way: libpng for a PNG, libsixel for
    // sixel, neither for text or symbols. Without them the picture comes as
    // symbols and the snapshot says why it cannot be written.
    struct Case {
        const char* what;
        std::string display;
        std::string drawn;  // what the terminal receives of the picture; empty: the report
        bool snapshot;
        const char* loaded;
        bool missing = false;  // the libraries cannot be loaded
    };
    const std::string symbols = "\x1b[25;7H";
    const Case cases[] = {
        {"the report", "sixel", "", false, ""},
        {"symbols", "symbols", symbols, false, ""},
        {"sixel", "sixel", "\x1bP", false, "libsixel "},
        {"kitty", "kitty", "\x1b_Ga=T", false, "libpng "},
        {"iTerm2", "iterm", "\x1b]1337;File=", false, "libpng "},
        {"none, with a snapshot", "none", "", true, "libpng "},
        {"sixel without libsixel", "sixel", symbols, false, "", true},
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
        EXPECT_EQ(ExitCode(s.Wait()), unwritten ? 1 : 0);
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

TEST_F(TerminalRun, FileChangedBeforeTheDisplay) {
    // The display keeps the header of the report and reads whatever data the
    // file then holds.
    struct Case {
        const char* what;
        bool truncate;
    };
    for (const Case& c : {Case{"truncated", true}, Case{"replaced by a 640x350 card", false}}) {
        SCOPED_TRACE(c.what);
        dir_.Write("card.pcx", TestCardFile(480));
        PtyOptions o = Options({"card.pcx"});
        o.extraEnv = {"IMGLOOK_DISPLAY=none", "IMGLOOK_SNAPSHOT=" + dir_.Join("snap.png")};
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor(kReportPrompt));
        if (c.truncate)
            ASSERT_EQ(truncate(dir_.Join("card.pcx").c_str(), 0), 0);
        else
            dir_.Write("card.pcx", TestCardFile(350));
        s.Send("k");
        ASSERT_TRUE(WaitForFile(dir_.Join("snap.png")));
        Sleep(100);
        s.Send("k");
        EXPECT_EQ(ExitCode(s.Wait()), 0);
        const test::RgbImage snap = test::ReadPng(dir_.Join("snap.png"));
        ASSERT_EQ(snap.height, 480) << "the old header's mode";
        const IndexedPicture card350 = TestCard(350);
        const auto map = StandardColorMap();
        bool same = true;
        for (int y = 0; y < 480 && same; ++y) {
            for (int x = 0; x < 640 && same; ++x) {
                const bool fromCard = !c.truncate && y < 350;
                const uint8_t index =
                    fromCard ? card350.pixels[static_cast<size_t>(y * 640 + x)] : 0;
                for (int k = 0; k < 3; ++k) {
                    same = same && snap.rgb[static_cast<size_t>((y * 640 + x) * 3 + k)] ==
                                       map[index * 3 + static_cast<size_t>(k)];
                }
            }
        }
        EXPECT_TRUE(same);
        std::filesystem::remove(dir_.Join("snap.png"));
    }
}

TEST(Options, HelpAndVersion) {
    for (const auto& [arg, start] : {std::pair{"--help", "Usage: imglook FILE"},
                                     std::pair{"--version", "imglook " IMGLOOK_VERSION}}) {
        PtyOptions o;
        o.args = {arg};
        o.stdoutToPipe = true;
        PtySession s(o);
        EXPECT_EQ(ExitCode(s.Wait()), 0);
        EXPECT_TRUE(s.PipedOutput().starts_with(start)) << arg;
    }
    // Text that cannot be written ends with status 1, as a run does.
    for (const char* arg : {"--help", "--version"}) {
        PtyOptions full;
        full.args = {arg};
        full.stdoutPath = "/dev/full";
        PtySession s(full);
        EXPECT_EQ(ExitCode(s.Wait()), 1) << arg << " >/dev/full";
        PtyOptions closed;
        closed.args = {arg};
        closed.stdoutClosed = true;
        PtySession t(closed);
        EXPECT_EQ(ExitCode(t.Wait()), 1) << arg << " >&-";
    }
    // Any other tail is a file name.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--HELP"}, std::vector<std::string>{"--help", "x"},
          std::vector<std::string>{"-h"}}) {
        PtyOptions o;
        o.args = args;
        o.stdoutToPipe = true;
        PtySession s(o);
        EXPECT_EQ(ExitCode(s.Wait()), 1) << args[0];
        EXPECT_NE(s.PipedOutput().find("File not found"), std::string::npos) << args[0];
    }
}

}  // namespace
}  // namespace imglook
