// The built program under a pseudo-terminal, as a user at a terminal meets it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

namespace imglook::test {

struct PtyOptions {
    std::vector<std::string> args;      // after the program name
    std::vector<std::string> extraEnv;  // over the base: see support/test_environment.h
    std::string workingDir;             // empty: the test's own
    bool stdoutToPipe = false;          // standard output redirected, read with Output()
    std::string stdoutPath;             // standard output redirected to this file
    bool stdinFromNull = false;         // standard input redirected from /dev/null
    std::string stdinFile;              // standard input redirected from this file
    std::string stderrFile;             // standard error redirected to this file
    int pixelWidth = 0,
        pixelHeight = 0;        // the window in pixels, as the terminal reports it; 0 unknown
    bool stdinClosed = false;   // started with standard input closed
    bool stdoutClosed = false;  // started with standard output closed
    bool coreDumps = false;     // core dumps allowed, as a user may have them
    // Started as a job of a shell with job control: the program has its own
    // process group in the terminal's foreground, so a stop signal stops it,
    // and the shell takes the terminal while it is stopped (Foreground()).
    bool jobControl = false;
    // The terminal is the program's standard streams but not its controlling
    // terminal, as after `setsid -w imglook F` at a shell.
    bool controllingTerminal = true;
    // Run in the child just before the program starts, for what a shell or a
    // wrapper would leave it (limits, ignored signals, odd standard streams).
    std::function<void()> inChild;
};

class PtySession {
  public:
    explicit PtySession(const PtyOptions& options);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Waits until the terminal has shown text, at Screen() offset from or
    // later; false after timeoutMs.
    bool WaitFor(const std::string& text, int timeoutMs = 5000, size_t from = 0);
    void Send(const std::string& keys);
    // For keys sent while the program reads none (the failure prompt's
    // pause): waits until they stand in the terminal's input, then until the
    // program has taken them all away; false after timeoutMs.
    bool WaitTypeAheadTaken(int timeoutMs = 5000);
    // Takes in what the terminal receives for ms milliseconds, as a terminal
    // that keeps up does.
    void ReadFor(int ms);
    void Signal(int sig);
    // With jobControl: the shell's `fg`, the terminal given to the program
    // and SIGCONT sent to it.
    void Foreground();
    // Gives the terminal a new size, as a window manager does.
    void Resize(int columns, int rows, int pixelWidth = 0, int pixelHeight = 0);
    // The terminal goes away, as when its window is closed.
    void CloseTerminal();
    // Waits for the end; the wait status, or -1 after timeoutMs.
    int Wait(int timeoutMs = 5000);
    bool Running();
    // Waits until the program has stopped (with jobControl, and its shell has
    // the terminal); false after timeoutMs.
    bool WaitStopped(int timeoutMs = 5000);

    // All the terminal received, with the terminal's own CR before each LF taken out.
    std::string Screen() const;
    std::string PipedOutput();                                   // with stdoutToPipe
    termios Settings() const;                                    // the terminal's settings now
    const termios& InitialSettings() const { return initial_; }  // before the program ran
    pid_t pid() const { return program_; }
    long PeakMemoryKb() const { return peakMemoryKb_; }  // the largest resident set, once ended

  private:
    bool Drain(int timeoutMs);  // true when it read something

    int master_ = -1;
    int slave_ = -1;
    int pipe_ = -1;
    pid_t pid_ = -1;      // the child: the program, or the shell of its job
    pid_t program_ = -1;  // the program
    int status_ = -1;
    long peakMemoryKb_ = 0;
    termios initial_{};
    std::string screen_;
    std::string piped_;
};

// True when two settings are the same, field for field, as `stty -g` shows them.
bool SameSettings(const termios& a, const termios& b);

}  // namespace imglook::test
