// The built program under a pseudo-terminal: the terminal as it was found
// after every kind of ending.
#include "run/terminal_run.h"

namespace imglook {
namespace {

// Where a run is when it is ended.
enum class Stage : uint8_t { ReportWait, PictureWait, Drawing, FailurePrompt, Start };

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
        {"not a PCX file", "notpcx.pcx", Stage::Start, 0, 2},
        {"refused display", "odd.pcx", Stage::ReportWait, 0, 3},
        {"failure report", "missing.pcx", Stage::FailurePrompt, 0, 1},
        {"end of redirected input", "card.pcx", Stage::Start, 0, 0, Streams::InputFromNull},
        {"standard input closed", "card.pcx", Stage::Start, 0, 0, Streams::InputClosed},
        // Standard output closed is output lost: the run ends as the report
        // is to be written there.
        {"standard output closed", "card.pcx", Stage::Start, 0, 1, Streams::OutputClosed},
        {"a FIFO with no writer: its end, no PCX file", "fifo.pcx", Stage::Start, 0, 2},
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
    EXPECT_NE(screen.find("\x1b[2;3H\x1b[0;97;40mDevice I/O error"), std::string::npos);
    EXPECT_NE(screen.find("\x1b[4;3H\x1b[0;97;40mHit any key"), std::string::npos);
    // On the graphics screen the prompt is drawn as its key wait begins,
    // after the pause.
    s.Send("k");
    EXPECT_EQ(ExitCode(s.Wait()), 1);
    ExpectTerminalAsFound(s);
    EXPECT_TRUE(NormalScreenWithCursor(s.Screen()));
}

}  // namespace
}  // namespace imglook
