/*
 * Starts the program in a forked child whose terminal is a pseudo-terminal, and plays the user
 * from the master side. Received bytes pile up in screen_ and piped_, and only calls that drain
 * them take more in, so the waiting methods drain as they poll. With job control a small shell
 * process stands between: pid_ is then the shell, which is waited for, and program_ its job, which
 * gets the signals. Running() reaps the child once and keeps its status for later calls.
 */
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "support/test_environment.h"

namespace imglook::test {
namespace {

using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Makes a single read of at most 64 KiB. End of file and errors both give false and leave out as
// it was.
bool ReadInto(int fd, std::string& out) {
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) out.append(buffer, static_cast<size_t>(n));
    return n > 0;
}

volatile sig_atomic_t gForeground = 0;  // the job's shell was asked for `fg`

// In the child: runs argv as a job in its own foreground process group, as a
// shell with job control does, writes its process id to report, and ends as
// the job ends. As a shell does, it takes the terminal back when the job
// stops, and gives it back with SIGCONT on SIGUSR1 (`fg`).
[[noreturn]] void RunAsJob(char* const* argv, char* const* envp, int report) {
    // This pipe holds the job back until it has its own process group and the terminal. Started
    // earlier, the program could touch the terminal while still in the background and be stopped
    // for it.
    int go[2];
    if (pipe(go) != 0) _exit(126);
    const pid_t job = fork();
    if (job < 0) _exit(126);
    if (job == 0) {
        close(report);
        // With its own write end closed, the job's read meets end of file if the shell ends early,
        // and the job ends too.
        close(go[1]);
        char byte;
        if (read(go[0], &byte, 1) != 1) _exit(126);
        close(go[0]);
        execve(IMGLOOK_BINARY, argv, envp);
        _exit(127);
    }
    // Set only after the fork, because an ignored signal stays ignored across execve and the
    // program would inherit it.
    signal(SIGTTOU, SIG_IGN);  // the shell sets the terminal from the background
    signal(SIGUSR1, [](int) { gForeground = 1; });
    setpgid(job, job);
    // Standard error is the descriptor through which the terminal changes hands, so it must be the
    // terminal here.
    tcsetpgrp(STDERR_FILENO, job);
    if (write(report, &job, sizeof job) != sizeof job || write(go[1], "g", 1) != 1) _exit(126);
    close(report);
    close(go[0]);
    close(go[1]);
    int status = 0;
    while (true) {
        if (gForeground != 0) {
            gForeground = 0;
            tcsetpgrp(STDERR_FILENO, job);
            kill(-job, SIGCONT);
        }
        // Polling without blocking lets the loop see gForeground within about 5 ms. A blocking
        // wait could sleep through a SIGUSR1 that came just after the check above.
        const pid_t changed = waitpid(job, &status, WUNTRACED | WNOHANG);
        if (changed == 0 || (changed < 0 && errno == EINTR)) {
            poll(nullptr, 0, 5);
            continue;
        }
        if (changed != job || !WIFSTOPPED(status)) break;
        tcsetpgrp(STDERR_FILENO, getpgrp());
    }
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    // The shell dies of the job's signal so that its own wait status shows the same one. The zero
    // limit keeps it from dumping a second core.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(WTERMSIG(status), SIG_DFL);
    kill(getpid(), WTERMSIG(status));
    _exit(126);
}

}  // namespace

PtySession::PtySession(const PtyOptions& options) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    size.ws_xpixel = static_cast<unsigned short>(options.pixelWidth);
    size.ws_ypixel = static_cast<unsigned short>(options.pixelHeight);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty failed");
    }
    // Taken before the fork, while no program can have changed the settings.
    tcgetattr(slave_, &initial_);
    int pipeFds[2] = {-1, -1};
    if (options.stdoutToPipe && pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    int report[2] = {-1, -1};
    if (options.jobControl && pipe(report) != 0) throw std::runtime_error("pipe failed");
    // The run's environment is the base and what the test adds, made before
    // the fork.
    std::vector<std::string> environment = EnvironmentWith(options.extraEnv);
    const std::vector<char*> envp = ExecArray(environment);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(IMGLOOK_BINARY));
    for (const auto& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Only a session leader without a terminal can acquire one, so this must come before
        // TIOCSCTTY.
        setsid();
        if (options.controllingTerminal) ioctl(slave_, TIOCSCTTY, 0);
        // All three streams start as the terminal and the options below replace them one by one.
        // The later dup2 wins: with both stdoutToPipe and stdoutPath, output goes to the file.
        dup2(slave_, 0);
        dup2(slave_, 1);
        dup2(slave_, 2);
        if (options.stdinFromNull) {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
        }
        if (!options.stdinFile.empty()) {
            const int in = open(options.stdinFile.c_str(), O_RDONLY);
            if (in < 0) _exit(126);
            dup2(in, 0);
        }
        if (!options.stderrFile.empty()) {
            const int err = open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err < 0) _exit(126);
            dup2(err, 2);
        }
        if (options.stdoutToPipe) dup2(pipeFds[1], 1);
        if (!options.stdoutPath.empty()) {
            const int out = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
        }
        // Comes after the other copies, since 3 may be the number of a descriptor they still need.
        // It also puts the report below the range closed next.
        if (options.jobControl) dup2(report[1], 3);
        // Drops the child's copies of the master and the pipe ends. A master left open here would
        // keep the terminal alive after CloseTerminal().
        closefrom(options.jobControl ? 4 : 3);
        if (options.stdinClosed) close(0);
        if (options.stdoutClosed) close(1);
        if (options.coreDumps) {
            rlimit core{};
            getrlimit(RLIMIT_CORE, &core);
            core.rlim_cur = core.rlim_max;
            setrlimit(RLIMIT_CORE, &core);
        }
        if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) _exit(126);
        // Runs last, so it can override all that was set up above. With jobControl it must leave
        // descriptor 3 open for the report.
        if (options.inChild) options.inChild();
        if (options.jobControl) RunAsJob(argv.data(), envp.data(), 3);
        execve(IMGLOOK_BINARY, argv.data(), envp.data());
        _exit(127);
    }
    if (options.stdoutToPipe) {
        // While this end stayed open here, reading the pipe would never reach end of file.
        close(pipeFds[1]);
        pipe_ = pipeFds[0];
    }
    program_ = pid_;
    if (options.jobControl) {
        // Closed before the read, so that a shell that dies early gives end of file instead of a
        // read that blocks for good.
        close(report[1]);
        const bool reported = read(report[0], &program_, sizeof program_) == sizeof program_;
        close(report[0]);
        if (!reported) throw std::runtime_error("the job did not start");
    }
}

// Signals go out only while the child is not yet reaped, as its number may be reused afterwards.
// Killing the shell alone would leave its job running, so both are killed.
PtySession::~PtySession() {
    if (Running()) {
        kill(program_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (pipe_ >= 0) close(pipe_);
}

bool PtySession::Drain(int timeoutMs) {
    // After CloseTerminal() this only sleeps, which keeps the callers' polling loops from
    // spinning.
    if (master_ < 0) {
        poll(nullptr, 0, timeoutMs);
        return false;
    }
    pollfd fds[2] = {{master_, POLLIN, 0}, {pipe_, POLLIN, 0}};
    if (poll(fds, pipe_ >= 0 ? 2 : 1, timeoutMs) <= 0) return false;
    bool read = false;
    if (fds[0].revents & POLLIN) read = ReadInto(master_, screen_);
    // ReadInto stands before the || so that the pipe is read even when the terminal already gave
    // something.
    if (pipe_ >= 0 && (fds[1].revents & POLLIN)) read = ReadInto(pipe_, piped_) || read;
    return read;
}

// Looks before it drains, so text already received counts at once. Each round searches the whole
// text again from the offset, as a match may span two reads.
bool PtySession::WaitFor(const std::string& text, int timeoutMs, size_t from) {
    const auto start = Clock::now();
    while (Screen().find(text, from) == std::string::npos) {
        if (MsSince(start) > timeoutMs) return false;
        Drain(20);
    }
    return true;
}

// The wait passed on is at least 1 ms: the clock may pass ms between the loop's test and the
// subtraction, and poll takes a negative timeout as endless.
void PtySession::ReadFor(int ms) {
    const auto start = Clock::now();
    while (MsSince(start) < ms) Drain(std::max(1, ms - MsSince(start)));
}

void PtySession::Send(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("cannot send keys");
    }
}

bool PtySession::WaitTypeAheadTaken(int timeoutMs) {
    const auto start = Clock::now();
    // An empty input means "taken" only once keys have been seen in it; before that they may not
    // have arrived yet.
    bool arrived = false;
    while (MsSince(start) <= timeoutMs) {
        int waiting = 0;
        if (ioctl(slave_, FIONREAD, &waiting) != 0) return false;
        if (waiting > 0)
            arrived = true;
        else if (arrived)
            return true;
        Drain(5);
    }
    return false;
}

void PtySession::Signal(int sig) {
    kill(program_, sig);
}

// Goes to the shell, whose loop in RunAsJob hands over the terminal and then continues the job.
void PtySession::Foreground() {
    kill(pid_, SIGUSR1);
}

void PtySession::Resize(int columns, int rows, int pixelWidth, int pixelHeight) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_xpixel = static_cast<unsigned short>(pixelWidth);
    size.ws_ypixel = static_cast<unsigned short>(pixelHeight);
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::CloseTerminal() {
    close(master_);
    close(slave_);
    // The -1 turns Drain() into a sleep and keeps the destructor from closing these numbers again.
    master_ = slave_ = -1;
}

bool PtySession::Running() {
    // A child can be reaped only once, so a status already stored answers without another wait.
    if (status_ != -1) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
        status_ = status;
        peakMemoryKb_ = usage.ru_maxrss;
        return false;
    }
    return true;
}

bool PtySession::WaitStopped(int timeoutMs) {
    const auto start = Clock::now();
    const std::string statPath = "/proc/" + std::to_string(program_) + "/stat";
    while (MsSince(start) <= timeoutMs) {
        std::string stat;
        const int fd = open(statPath.c_str(), O_RDONLY);
        if (fd >= 0) {
            ReadInto(fd, stat);
            close(fd);
        }
        // The state letter follows the parenthesised name, which may itself hold ") ", hence the
        // search from the end: in "7 (a) b) T 1" the last match leads to T.
        const size_t end = stat.rfind(") ");
        const bool stopped =
            end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
        // A job's shell has also taken the terminal back.
        if (stopped && (program_ == pid_ || tcgetpgrp(master_) != program_)) return true;
        Drain(10);
    }
    return false;
}

// Drains while it waits, because a program whose output fills the terminal's buffer would block
// and never end.
int PtySession::Wait(int timeoutMs) {
    const auto start = Clock::now();
    while (Running()) {
        if (MsSince(start) > timeoutMs) return -1;
        Drain(10);
    }
    // Collects what was still buffered at the end, until 20 ms bring nothing.
    while (Drain(20)) {
    }
    return status_;
}

std::string PtySession::Screen() const {
    std::string text = screen_;
    // The terminal turns LF into CR LF, so a program's own CR LF arrives as CR CR LF and is cut
    // back to CR LF. A plain LF stays as the CR LF it became.
    for (size_t at; (at = text.find("\r\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

std::string PtySession::PipedOutput() {
    if (pipe_ >= 0) {
        // Adds to what Drain() has already taken, up to end of file or 100 ms of silence.
        while (true) {
            pollfd p{pipe_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) break;
            char buffer[4096];
            const ssize_t n = read(pipe_, buffer, sizeof buffer);
            if (n <= 0) break;
            piped_.append(buffer, static_cast<size_t>(n));
        }
    }
    return piped_;
}

termios PtySession::Settings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

bool SameSettings(const termios& a, const termios& b) {
    // Goes field by field, since comparing the whole structs would include padding bytes.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace imglook::test
