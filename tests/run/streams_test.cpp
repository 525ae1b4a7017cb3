// The built program under a pseudo-terminal where its streams and files are
// not what they seem: a screen on another terminal, devices and standard
// inputs that never deliver, snapshot names that lead to a stream, a file
// size limit, an old snapshot's mode, a name that wraps.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run/terminal_run.h"
#include "support/short_device_silence.h"

namespace imglook {
namespace {

// A second pseudo-terminal, as another window that standard output is sent to.
class OtherTerminal {
  public:
    OtherTerminal() {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    }
    ~OtherTerminal() {
        close(master_);
        close(slave_);
    }
    OtherTerminal(const OtherTerminal&) = delete;
    OtherTerminal& operator=(const OtherTerminal&) = delete;
    std::string Path() const { return ttyname(slave_); }
    // Takes in what it receives until it has received text; false after timeoutMs.
    bool WaitFor(const std::string& text, int timeoutMs = 5000) {
        for (int waited = 0; received_.find(text) == std::string::npos; waited += 20) {
            if (waited > timeoutMs) return false;
            ReadFor(20);
        }
        return true;
    }
    // Takes in what it receives for up to ms milliseconds.
    void ReadFor(int ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return;
        char buffer[65536];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) received_.append(buffer, static_cast<size_t>(n));
    }
    const std::string& Received() const { return received_; }

  private:
    int master_ = -1, slave_ = -1;
    std::string received_;
};

TEST_F(TerminalRun, AScreenOnAnotherTerminalIsNeverQueried) {
    // `imglook F > /dev/pts/N`: the keys come from this terminal, the screen
    // is terminal N, whose answers would never reach the run and whose shell
    // would take them as typed text. The form comes from the environment.
    OtherTerminal screen;
    PtyOptions o = Symbols();
    o.extraEnv = {"TERM=xterm-256color", "COLORTERM=truecolor"};
    o.stdoutPath = screen.Path();
    PtySession s(o);
    ASSERT_TRUE(screen.WaitFor(kReportPrompt)) << screen.Received();
    s.Send("k");
    ASSERT_TRUE(screen.WaitFor("\x1b[38;2;")) << "true-colour symbols, from the environment";
    s.Send("k");
    for (int waited = 0; s.Running() && waited < 5000; waited += 20) screen.ReadFor(20);
    EXPECT_EQ(ExitCode(s.Wait()), 0);
    EXPECT_EQ(screen.Received().find("\x1b[c"), std::string::npos) << "no query sent there";
    EXPECT_EQ(screen.Received().find("\x1b[>q"), std::string::npos) << "no query sent there";
    EXPECT_EQ(s.Screen(), "") << "nothing on the keyboard's terminal";
    EXPECT_TRUE(test::SameSettings(s.Settings(), s.InitialSettings()));
}

// Writes to a FIFO on a schedule, as a slow or stuck program at its other end.
class FifoFeeder {
  public:
    struct Step {
        int delayMs;
        std::vector<uint8_t> bytes;
    };
    // With stayOpen the writer keeps the FIFO open after its last step, until
    // the feeder goes.
    FifoFeeder(const std::string& path, std::vector<Step> steps, bool stayOpen)
        : fd_(open(path.c_str(), O_RDWR)), thread_([this, steps = std::move(steps), stayOpen] {
              for (const Step& step : steps) {
                  Sleep(step.delayMs);
                  EXPECT_EQ(write(fd_, step.bytes.data(), step.bytes.size()),
                            static_cast<ssize_t>(step.bytes.size()));
              }
              // O_RDWR kept no reader of its own once the run has the FIFO
              // open, but it is a writer: closing it is the end.
              if (!stayOpen) Close();
          }) {}
    ~FifoFeeder() {
        thread_.join();
        Close();
    }
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;

  private:
    void Close() {
        const int fd = fd_.exchange(-1);
        if (fd >= 0) close(fd);
    }
    std::atomic<int> fd_;
    std::thread thread_;
};

// The bytes of a file from offset on, count of them (to its end when count is 0).
std::vector<uint8_t> Part(const std::vector<uint8_t>& bytes, size_t offset, size_t count = 0) {
    const size_t end = count == 0 ? bytes.size() : std::min(bytes.size(), offset + count);
    return {bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(end)};
}

enum class Input : uint8_t { Terminal, PipeWriteEnd, ListeningSocket };

struct EndlessRead {
    std::string what;
    std::string file;       // the name given; "fifo" is made a FIFO
    Input input;            // standard input
    bool slowFeed = false;  // the FIFO gets the picture in parts, a while apart, then its end
    std::string errorLine;  // what standard error receives
    int exitCode;
};

void PrintTo(const EndlessRead& read, std::ostream* out) {
    *out << read.what;
}

class EndlessReads : public TerminalRun, public testing::WithParamInterface<EndlessRead> {};

TEST_P(EndlessReads, EndWithTheCatalogueFailure) {
    const EndlessRead& c = GetParam();
    const std::vector<uint8_t> card = TestCardFile(480);
    std::optional<FifoFeeder> feeder;
    if (c.file == "fifo") {
        ASSERT_EQ(mkfifo(dir_.Join("fifo").c_str(), 0600), 0);
        // A short picture whose writer stays, or the whole card in parts: each
        // part well within the device silence, the three together beyond it.
        std::vector<FifoFeeder::Step> steps{{0, Part(card, 0, 1000)}};
        if (c.slowFeed) {
            const size_t third = (card.size() - 1000) / 3;
            const int pause = test::kShortDeviceSilenceMs * 2 / 5;
            for (size_t part = 0; part < 3; ++part) {
                steps.push_back({pause, Part(card, 1000 + part * third, part == 2 ? 0 : third)});
            }
        }
        feeder.emplace(dir_.Join("fifo"), std::move(steps), !c.slowFeed);
    }
    PtyOptions o = Symbols({c.file});
    // A device timeout comes after kShortDeviceSilenceMs, not the program's 10 s.
    o.extraEnv.push_back("LD_PRELOAD=" SHORT_DEVICE_SILENCE_LIBRARY);
    o.stdoutToPipe = true;
    o.stderrFile = dir_.Join("errors");
    const std::string socketPath = dir_.Join("socket");
    o.inChild = [input = c.input, socketPath] {
        if (input == Input::PipeWriteEnd) {
            int fds[2];
            if (pipe(fds) != 0) _exit(126);
            dup2(fds[1], STDIN_FILENO);  // the read end stays open: a reader exists
        } else if (input == Input::ListeningSocket) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
            if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                listen(fd, 1) != 0) {
                _exit(126);
            }
            dup2(fd, STDIN_FILENO);
        }
    };
    PtySession s(o);
    if (c.input == Input::Terminal && c.file != "/dev/ptmx") {
        ASSERT_TRUE(s.WaitFor(kReportPrompt, 5000)) << s.Screen();
        s.Send("k");
        if (c.exitCode == 0) {
            ASSERT_TRUE(s.WaitFor(kPictureEnd80x25, 30000)) << "the picture, read to its end";
            s.Send("k");
        }
    }
    const int status = s.Wait(30000);
    EXPECT_EQ(ExitCode(status), c.exitCode) << status;
    EXPECT_EQ(test::ReadText(dir_.Join("errors")), c.errorLine);
    if (c.input == Input::Terminal) {
        EXPECT_TRUE(test::SameSettings(s.Settings(), s.InitialSettings()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Each, EndlessReads,
    testing::Values(EndlessRead{"DeviceThatNeverDelivers", "/dev/ptmx", Input::Terminal, false,
                                "imglook: Device timeout: /dev/ptmx\n", 1},
                    EndlessRead{"FifoWhoseWriterStays", "fifo", Input::Terminal, false,
                                "imglook: Device timeout: fifo\n", 1},
                    EndlessRead{"FifoThatDeliversSlowly", "fifo", Input::Terminal, true, "", 0},
                    EndlessRead{"InputThePipesWriteEnd", "card.pcx", Input::PipeWriteEnd, false,
                                "imglook: Device I/O error: standard input (Bad file descriptor)\n",
                                1},
                    EndlessRead{"InputAListeningSocket", "card.pcx", Input::ListeningSocket, false,
                                "imglook: Device I/O error: standard input (Invalid argument)\n",
                                1}),
    [](const testing::TestParamInfo<EndlessRead>& read) { return read.param.what; });

TEST_F(TerminalRun, SnapshotNamesThatAreNoFilesAndFilesThatCannotGrow) {
    const std::string proc = "it leads through /proc to an open stream, not a file";
    struct Case {
        std::string what;
        std::string name;      // IMGLOOK_SNAPSHOT
        std::string linkTo;    // the name is first made a symbolic link to this
        mode_t oldMode = 0;    // a snapshot stands there first, with this mode (0: none)
        rlim_t sizeLimit = 0;  // `ulimit -f`, in bytes (0: none)
        std::string reason;    // why it is not written; empty: written
    };
    const Case cases[] = {
        {"a link to /proc/self/fd/1", "out.png", "/proc/self/fd/1", 0, 0, proc},
        {"a link to /dev/stdout", "std.png", "/dev/stdout", 0, 0, proc},
        {"/dev/fd/1", "/dev/fd/1", "", 0, 0, proc},
        {"/proc/self/fd/1", "/proc/self/fd/1", "", 0, 0, proc},
        // A folder reached through one of /proc's links to a folder is that
        // folder: the snapshot is written there.
        {"through /proc/self/cwd", "/proc/self/cwd/cwd.png", "", 0, 0, ""},
        {"through /proc/self/root", "/proc/self/root" + dir_.Join("root.png"), "", 0, 0, ""},
        {"over the file size limit", "snap.png", "", 0, 2048, "File too large"},
        {"an old snapshot of mode 600", "snap.png", "", 0600, 0, ""},
        {"an old snapshot of mode 640", "snap.png", "", 0640, 0, ""},
    };
    const bool root = geteuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The run's /proc/self/cwd is the folder it runs in.
        const std::string cwd = "/proc/self/cwd/";
        const std::string path = c.name.starts_with(cwd)   ? dir_.Join(c.name.substr(cwd.size()))
                                 : c.name.starts_with("/") ? c.name
                                                           : dir_.Join(c.name);
        std::filesystem::remove(dir_.Join(c.name));
        if (!c.linkTo.empty()) std::filesystem::create_symlink(c.linkTo, path);
        struct stat old {};
        if (c.oldMode != 0) {
            dir_.Write(c.name, std::string("old"));
            ASSERT_EQ(chmod(path.c_str(), c.oldMode), 0);
            // Root gives it to another owner, which the new file keeps.
            if (root) {
                ASSERT_EQ(chown(path.c_str(), 1234, 1235), 0);
            }
            ASSERT_EQ(stat(path.c_str(), &old), 0);
        }
        dir_.Write("keys", std::string("kk"));
        PtyOptions o = Symbols();
        o.extraEnv.push_back("IMGLOOK_SNAPSHOT=" + c.name);
        o.stdinFile = dir_.Join("keys");
        o.stdoutPath = dir_.Join("report.txt");
        o.stderrFile = dir_.Join("errors");
        if (c.sizeLimit != 0) {
            o.inChild = [limit = c.sizeLimit] {
                const rlimit size{limit, limit};
                setrlimit(RLIMIT_FSIZE, &size);
            };
        }
        PtySession s(o);
        const int status = s.Wait();
        if (!WIFEXITED(status)) {
            ADD_FAILURE() << "the run did not go on to its own end: " << status;
            continue;
        }
        const std::string errors = test::ReadText(dir_.Join("errors"));
        const std::string report = test::ReadText(dir_.Join("report.txt"));
        EXPECT_TRUE(report.starts_with("File: CARD.PCX\r\n") &&
                    report.find("PNG") == std::string::npos)
            << "standard output has the report alone";
        for (const std::string& name : dir_.Listing()) {
            EXPECT_FALSE(name.starts_with(".imglook-")) << "left behind: " << name;
        }
        if (!c.reason.empty()) {
            EXPECT_EQ(WEXITSTATUS(status), 4) << "4: the snapshot not written";
            EXPECT_EQ(errors, "imglook: cannot write snapshot " + c.name + ": " + c.reason + "\n");
            if (!c.linkTo.empty()) {
                const bool link = std::filesystem::is_symlink(path);
                EXPECT_TRUE(link) << "the link is left as it was";
                if (link) {
                    EXPECT_EQ(std::filesystem::read_symlink(path), c.linkTo);
                }
            } else if (c.name == "snap.png") {
                EXPECT_FALSE(std::filesystem::exists(path)) << "no part of a picture";
            }
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(errors, "");
        EXPECT_TRUE(test::ReadText(path).starts_with("\x89PNG")) << "the new snapshot";
        struct stat now {};
        ASSERT_EQ(stat(path.c_str(), &now), 0);
        if (c.oldMode == 0) continue;  // a new file, as the umask makes it
        EXPECT_EQ(now.st_mode & 07777, c.oldMode) << "the old file's mode";
        EXPECT_EQ(now.st_uid, old.st_uid) << "the old file's owner";
        EXPECT_EQ(now.st_gid, old.st_gid) << "the old file's group";
    }
}

TEST_F(TerminalRun, AWrapNeverCutsACharacter) {
    // A name longer than a line begins one of its own, and its 80th byte is
    // the first of an é. In UTF-8 the é goes whole to the next line; in an
    // 8-bit locale each byte is a character of its own.
    const std::string name = std::string(79, 'a') + "\xc3\xa9.pcx";
    dir_.Write(name, TestCardFile(480));
    const std::string line = "File: \r\n" + std::string(79, 'A');
    struct Case {
        const char* locale;
        std::string lines;  // as the terminal receives them
    };
    for (const Case& c : {Case{"C.UTF-8", line + "\r\n\xc3\xa9.PCX\r\n"},
                          Case{"C", line + "\xc3\r\n\xa9.PCX\r\n"}}) {
        SCOPED_TRACE(c.locale);
        PtyOptions o = Symbols({name});
        o.extraEnv.push_back(std::string("LC_ALL=") + c.locale);
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor(kReportPrompt)) << s.Screen();
        EXPECT_NE(s.Screen().find(c.lines), std::string::npos)
            << testing::PrintToString(s.Screen().substr(0, 110));
        s.Send("kk");
        EXPECT_EQ(ExitCode(s.Wait()), 0);
    }
}

}  // namespace
}  // namespace imglook
