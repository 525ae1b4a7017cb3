// A terminal stand-in for bench/compare: runs the program under a
// pseudo-terminal of a given size that answers the terminal query as a real
// terminal does, reads everything it draws as a terminal that keeps up does,
// and measures one thing:
//
//   terminal_stand_in MEASURE TERMINAL COLUMNSxROWS ROUNDS PROGRAM FILE [NAME=VALUE...]
//
// TERMINAL: xterm-vt340 (xterm 379 as a VT340: sixel), xterm (without
// sixel), kitty (kitty 0.26). Cells are 8x16 pixels, told by TIOCGWINSZ.
// MEASURE, each printed as numbers on one line:
//   frame   a redraw of the picture (SIGCONT): median wall time from the
//           signal to the last byte, median CPU time of the program meanwhile,
//           median time to write the same bytes to a pseudo-terminal (the
//           floor), the bytes, and the median time to the first byte (the
//           handler's own), in ms and bytes
//   resize  median time from a new window size to the last byte of the redraw,
//           and to its first
//   idle    the program's context switches a second, waiting at the report
//           and at the picture, over ROUNDS seconds each
//   key     median time from the key at the report to the picture's last byte
//           (a run of its own each round)
// The last byte is the last one before the program has been quiet for a
// while (kQuietMs); it is taken the moment it is read.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCellWidth = 8, kCellHeight = 16;
constexpr int kQuietMs = 150;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

winsize WindowOf(int columns, int rows) {
    winsize w{};
    w.ws_col = static_cast<unsigned short>(columns);
    w.ws_row = static_cast<unsigned short>(rows);
    w.ws_xpixel = static_cast<unsigned short>(columns * kCellWidth);
    w.ws_ypixel = static_cast<unsigned short>(rows * kCellHeight);
    return w;
}

// A pseudo-terminal: the master end, and the slave's name.
struct Pty {
    int master = -1;
    std::string slave;
};

Pty OpenPty(const winsize& size) {
    Pty pty;
    pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) {
        std::perror("terminal_stand_in: pseudo-terminal");
        std::exit(1);
    }
    pty.slave = ptsname(pty.master);
    ioctl(pty.master, TIOCSWINSZ, &size);
    fcntl(pty.master, F_SETFL, O_NONBLOCK);
    return pty;
}

// The terminal's answers to the queries the program may send, and how long
// it takes to answer.
struct Answers {
    std::string version, registers, geometry, cell, window, cells, attributes;
    Clock::duration delay{};
};

Answers AnswersOf(const std::string& terminal, const winsize& w) {
    const std::string pixels = std::to_string(w.ws_xpixel) + ";" + std::to_string(w.ws_ypixel);
    Answers a;
    a.cell = "\x1b[6;" + std::to_string(kCellHeight) + ";" + std::to_string(kCellWidth) + "t";
    a.window = "\x1b[4;" + std::to_string(w.ws_ypixel) + ";" + std::to_string(w.ws_xpixel) + "t";
    a.cells = "\x1b[8;" + std::to_string(w.ws_row) + ";" + std::to_string(w.ws_col) + "t";
    if (terminal == "kitty") {
        // kitty takes in what a program writes after its input_delay, 3 ms.
        a.delay = std::chrono::milliseconds(3);
        a.version = "\x1bP>|kitty(0.26.5)\x1b\\";
        a.attributes = "\x1b[?62;c";
        return a;
    }
    a.version = "\x1bP>|XTerm(379)\x1b\\";
    if (terminal == "xterm-vt340") {
        // As large a graphic as the window, so that the box is the window's.
        a.registers = "\x1b[?1;0;1024S";
        a.geometry = "\x1b[?2;0;" + pixels + "S";
        a.attributes = "\x1b[?63;1;2;4;6;9;15;22c";
    } else {
        a.attributes = "\x1b[?63;1;2;6;9;15;22c";
    }
    return a;
}

// The program under the stand-in, and everything it has drawn.
struct Session {
    pid_t pid = -1;
    Pty pty;
    Answers answers;
    std::string seen;   // all bytes the program wrote
    std::string reply;  // answers not yet sent
    Clock::time_point replyAt;
    size_t scanned = 0;       // how far seen has been searched for queries
    Clock::time_point last;   // when the last byte was read
    Clock::time_point first;  // when the first byte since `fresh` was set was read
    bool fresh = false;
    int schedstat = -1;  // the program's /proc/PID/schedstat, open
};

// The CPU time that the process has used so far, in ns.
long CpuNs(Session& s) {
    if (s.schedstat < 0) {
        s.schedstat = open(("/proc/" + std::to_string(s.pid) + "/schedstat").c_str(), O_RDONLY);
    }
    char text[64] = {};
    if (pread(s.schedstat, text, sizeof text - 1, 0) <= 0) return 0;
    return std::atol(text);
}

long ContextSwitches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long total = 0;
    while (std::getline(status, line)) {
        if (line.find("ctxt_switches:") != std::string::npos) {
            total += std::atol(line.c_str() + line.find(':') + 1);
        }
    }
    return total;
}

// Answers every query in what came since the last look.
void Answer(Session& s) {
    static const std::pair<const char*, std::string Answers::*> kQueries[] = {
        {"\x1b[>q", &Answers::version},       {"\x1b[?1;1;0S", &Answers::registers},
        {"\x1b[?2;1;0S", &Answers::geometry}, {"\x1b[?2;4;0S", &Answers::geometry},
        {"\x1b[16t", &Answers::cell},         {"\x1b[14t", &Answers::window},
        {"\x1b[18t", &Answers::cells},        {"\x1b[c", &Answers::attributes}};
    std::string reply;
    size_t at = s.scanned;
    bool cut = false;  // a query perhaps cut short: looked at again with more
    for (; !cut && (at = s.seen.find("\x1b[", at)) != std::string::npos; ++at) {
        const std::string_view rest = std::string_view(s.seen).substr(at);
        for (const auto& [query, answer] : kQueries) {
            const std::string_view q = query;
            if (rest.starts_with(q)) reply += s.answers.*answer;
            if (rest.size() < q.size() && q.starts_with(rest)) cut = true;
        }
        if (cut) break;
    }
    s.scanned = std::min(at, s.seen.size());
    if (reply.empty()) return;
    if (s.reply.empty()) s.replyAt = Clock::now() + s.answers.delay;
    s.reply += reply;
}

// Sends the answers once their time has come.
void SendReply(Session& s) {
    if (s.reply.empty() || Clock::now() < s.replyAt) return;
    if (write(s.pty.master, s.reply.data(), s.reply.size()) < 0) std::exit(1);
    s.reply.clear();
}

// Reads what the program draws until it has been quiet for quietMs (or has
// ended); false when it has ended. The master is non-blocking: it is read
// until it is empty, and waited on only then.
bool ReadUntilQuiet(Session& s, int quietMs = kQuietMs) {
    static char buffer[1 << 16];
    while (true) {
        const ssize_t n = read(s.pty.master, buffer, sizeof buffer);
        if (n > 0) {
            s.last = Clock::now();
            if (s.fresh) s.first = s.last;
            s.fresh = false;
            s.seen.append(buffer, static_cast<size_t>(n));
            Answer(s);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
        SendReply(s);
        int wait = quietMs;
        if (!s.reply.empty()) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(s.replyAt - Clock::now());
            wait = std::clamp(static_cast<int>(left.count()), 0, quietMs);
        }
        pollfd fd{s.pty.master, POLLIN, 0};
        if (poll(&fd, 1, wait) == 0 && s.reply.empty()) return true;
    }
}

Session Start(const std::string& terminal, const winsize& size, char** program,
              const std::vector<std::string>& env) {
    Session s;
    s.pty = OpenPty(size);
    s.answers = AnswersOf(terminal, size);
    std::vector<std::string> environment{"PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                                         terminal == "kitty" ? "TERM=xterm-kitty" : "TERM=xterm"};
    if (terminal == "kitty") environment.push_back("KITTY_WINDOW_ID=1");
    environment.insert(environment.end(), env.begin(), env.end());
    s.pid = fork();
    if (s.pid == 0) {
        setsid();
        const int slave = open(s.pty.slave.c_str(), O_RDWR);
        if (slave < 0) _exit(126);
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2) close(slave);
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(program[0], program, envp.data());
        _exit(127);
    }
    return s;
}

void Send(const Session& s, const char* keys) {
    if (write(s.pty.master, keys, std::strlen(keys)) < 0) std::exit(1);
}

void End(Session& s) {
    Send(s, "q");
    for (int i = 0; i < 100 && waitpid(s.pid, nullptr, WNOHANG) == 0; ++i) {
        ReadUntilQuiet(s, 20);
    }
    if (waitpid(s.pid, nullptr, WNOHANG) == 0) {
        kill(s.pid, SIGKILL);
        waitpid(s.pid, nullptr, 0);
    }
    close(s.pty.master);
    if (s.schedstat >= 0) close(s.schedstat);
}

// The time to write bytes to a pseudo-terminal set as the program's was, read
// as the program's output is read: from the write to its last byte.
double WriteFloor(const std::string& bytes, const termios& settings, const winsize& size) {
    Pty pty = OpenPty(size);
    int go[2];
    if (pipe(go) != 0) std::exit(1);
    const pid_t writer = fork();
    if (writer == 0) {
        const int slave = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
        tcsetattr(slave, TCSANOW, &settings);
        char byte;
        if (slave < 0 || read(go[0], &byte, 1) != 1) _exit(1);
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t n = write(slave, bytes.data() + at, bytes.size() - at);
            if (n <= 0) _exit(1);
            at += static_cast<size_t>(n);
        }
        pause();
        _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Session s;
    s.pid = writer;
    s.pty = pty;
    const Clock::time_point start = Clock::now();
    if (write(go[1], "g", 1) != 1) std::exit(1);
    ReadUntilQuiet(s);
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    if (s.schedstat >= 0) close(s.schedstat);
    close(go[0]);
    close(go[1]);
    close(pty.master);
    return Ms(s.last - start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr,
                     "usage: terminal_stand_in frame|resize|idle|key TERMINAL COLUMNSxROWS "
                     "ROUNDS PROGRAM FILE [NAME=VALUE...]\n");
        return 2;
    }
    const std::string measure = argv[1], terminal = argv[2];
    int columns = 0, rows = 0;
    std::sscanf(argv[3], "%dx%d", &columns, &rows);
    const int rounds = std::max(std::atoi(argv[4]), 1);
    char* program[] = {argv[5], argv[6], nullptr};
    const std::vector<std::string> env(argv + 7, argv + argc);
    signal(SIGPIPE, SIG_IGN);
    const winsize size = WindowOf(columns, rows);

    if (measure == "key") {
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round) {
            Session s = Start(terminal, size, program, env);
            ReadUntilQuiet(s, 300);
            const Clock::time_point key = Clock::now();
            Send(s, "a");
            ReadUntilQuiet(s, 300);
            times.push_back(Ms(s.last - key));
            End(s);
        }
        std::printf("%.2f\n", Median(times));
        return 0;
    }
    Session s = Start(terminal, size, program, env);
    ReadUntilQuiet(s, 300);
    if (measure == "idle") {
        std::vector<double> rates;
        for (int at = 0; at < 2; ++at) {
            const long before = ContextSwitches(s.pid);
            const Clock::time_point start = Clock::now();
            ReadUntilQuiet(s, rounds * 1000);
            const double seconds = Ms(Clock::now() - start) / 1000;
            rates.push_back(static_cast<double>(ContextSwitches(s.pid) - before) / seconds);
            if (at == 0) {
                Send(s, "a");
                ReadUntilQuiet(s, 300);
            }
        }
        std::printf("%.1f %.1f\n", rates[0], rates[1]);
        End(s);
        return 0;
    }
    Send(s, "a");
    ReadUntilQuiet(s, 300);
    std::vector<double> walls, cpus, floors, firsts;
    size_t bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        // The CPU that waiting costs, taken out of the frame's: what the
        // program spends while quiet after its last byte.
        const long idle = CpuNs(s);
        const Clock::time_point quiet = Clock::now();
        ReadUntilQuiet(s);
        const double idlePerMs = static_cast<double>(CpuNs(s) - idle) / Ms(Clock::now() - quiet);
        const size_t from = s.seen.size();
        const long cpu = CpuNs(s);
        const Clock::time_point start = Clock::now();
        s.fresh = true;
        if (measure == "resize") {
            const int grow = round % 2 == 0 ? 1 : 0;  // each round a size other than the last
            const winsize next = WindowOf(columns + grow, rows + grow);
            ioctl(s.pty.master, TIOCSWINSZ, &next);
        } else {
            kill(s.pid, SIGCONT);
        }
        ReadUntilQuiet(s);
        const double waited = idlePerMs * Ms(Clock::now() - s.last);
        walls.push_back(Ms(s.last - start));
        firsts.push_back(Ms(s.first - start));
        cpus.push_back((static_cast<double>(CpuNs(s) - cpu) - waited) / 1e6);
        bytes = s.seen.size() - from;
        if (measure == "frame") {
            termios settings{};
            const int slave = open(s.pty.slave.c_str(), O_RDWR | O_NOCTTY);
            tcgetattr(slave, &settings);
            close(slave);
            floors.push_back(WriteFloor(s.seen.substr(from), settings, size));
        }
    }
    if (measure == "frame") {
        std::printf("%.3f %.3f %.3f %zu %.3f\n", Median(walls), Median(cpus), Median(floors), bytes,
                    Median(firsts));
    } else {
        std::printf("%.2f %.2f\n", Median(walls), Median(firsts));
    }
    End(s);
    return 0;
}
