// The built program under a pseudo-terminal, ended by signals: every signal
// whose default action ends a process, signals the caller ignored, a run
// without a controlling terminal, and a terminal that has stopped reading.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/terminal_run.h"

namespace imglook {
namespace {

constexpr char kGraphics[] = "\x1b[?1049h";
// What a run at the picture sends last when a signal ends it.
constexpr char kEndOfPicture[] = "\x1b\\\x1b[0m\x1b[?25h\x1b[?1049l";

class SignalRun : public TerminalRun {
  protected:
    static void ExpectTerminalWhole(PtySession& s) {
        ExpectTerminalAsFound(s);
        EXPECT_TRUE(NormalScreenWithCursor(s.Screen())) << "the normal screen and the cursor";
    }
    // Brings the run to the report's or the picture's key wait.
    static void ReachWait(PtySession& s, bool picture) {
        ASSERT_TRUE(s.WaitFor(kReportPrompt)) << s.Screen();
        if (!picture) return;
        s.Send("k");
        ASSERT_TRUE(s.WaitFor(kGraphics));
        ASSERT_TRUE(s.WaitFor(kPictureEnd80x25)) << "the picture drawn whole";
    }
};

struct NamedSignal {
    int number;
    std::string name;
};

// Every signal whose default action ends the process, but SIGKILL, and those
// the program ignores by design (SIGINT: Ctrl-C is a key; SIGPIPE: a closed
// pipe is a failed write; SIGXFSZ: a write over the size limit fails).
std::vector<NamedSignal> EndingSignals() {
    return {{SIGHUP, "HUP"},       {SIGQUIT, "QUIT"},   {SIGILL, "ILL"},
            {SIGTRAP, "TRAP"},     {SIGABRT, "ABRT"},   {SIGBUS, "BUS"},
            {SIGFPE, "FPE"},       {SIGUSR1, "USR1"},   {SIGSEGV, "SEGV"},
            {SIGUSR2, "USR2"},     {SIGALRM, "ALRM"},   {SIGTERM, "TERM"},
            {SIGSTKFLT, "STKFLT"}, {SIGXCPU, "XCPU"},   {SIGVTALRM, "VTALRM"},
            {SIGPROF, "PROF"},     {SIGIO, "IO"},       {SIGPWR, "PWR"},
            {SIGSYS, "SYS"},       {SIGRTMIN, "RTMIN"}, {SIGRTMIN + 1, "RTMIN1"},
            {SIGRTMAX, "RTMAX"}};
}

void PrintTo(const NamedSignal& sig, std::ostream* out) {
    *out << "SIG" << sig.name;
}

class EndingSignal : public SignalRun, public testing::WithParamInterface<NamedSignal> {};

TEST_P(EndingSignal, PutsTheTerminalBackAndEndsTheRunByIt) {
    const int sig = GetParam().number;
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "at the picture" : "at the report");
        PtyOptions o = Symbols();
        o.coreDumps = true;
        // A sanitizer's own handlers for faults off, as in a release build.
        o.extraEnv.push_back("ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0");
        PtySession s(o);
        ReachWait(s, picture);
        s.Signal(sig);
        const int status = s.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_FALSE(WCOREDUMP(status)) << "no core dump";
        ExpectTerminalWhole(s);
        for (const std::string& name : dir_.Listing()) {
            EXPECT_FALSE(name.starts_with("core")) << "left behind: " << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Each, EndingSignal, testing::ValuesIn(EndingSignals()),
                         [](const testing::TestParamInfo<NamedSignal>& named) {
                             return named.param.name;
                         });

TEST_F(SignalRun, SignalsIgnoredAtStartStayIgnored) {
    // `nohup imglook F`, or a job that a shell without job control started
    // with SIGQUIT ignored: the signal is dropped, the run goes on.
    for (const NamedSignal& ignored :
         {NamedSignal{SIGHUP, "HUP"}, NamedSignal{SIGQUIT, "QUIT"}, NamedSignal{SIGTERM, "TERM"},
          NamedSignal{SIGUSR1, "USR1"}}) {
        SCOPED_TRACE(ignored.name);
        PtyOptions o = Symbols();
        o.inChild = [sig = ignored.number] { signal(sig, SIG_IGN); };
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor(kReportPrompt)) << s.Screen();
        // An ignored signal is dropped as it is sent; one that ends the run
        // would end it before it reads the key sent after it.
        s.Signal(ignored.number);
        s.Send("k");
        ASSERT_TRUE(s.WaitFor(kGraphics)) << "the run went on to the picture";
        s.Signal(ignored.number);
        s.Send("k");
        EXPECT_EQ(ExitCode(s.Wait()), 0);
        ExpectTerminalWhole(s);
    }
}

TEST_F(SignalRun, AnIgnoredSignalThatComesWhileTheHandlersAreSetIsDroppedToo) {
    // The signal comes the moment the run sets its own handler, before it has
    // seen that the signal was ignored; a signal left to its default comes
    // the same way and ends the run by it, with the terminal as it was.
    for (const bool ignored : {true, false}) {
        SCOPED_TRACE(ignored ? "ignored at start" : "default at start");
        PtyOptions o = Symbols();
        o.extraEnv.push_back("LD_PRELOAD=" SIGNAL_AT_SETTING_LIBRARY);
        o.extraEnv.push_back("SIGNAL_AT_SETTING=" + std::to_string(SIGHUP));
        if (ignored) o.inChild = [] { signal(SIGHUP, SIG_IGN); };
        PtySession s(o);
        if (!ignored) {
            const int status = s.Wait();
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
            ExpectTerminalAsFound(s);
            continue;
        }
        ASSERT_TRUE(s.WaitFor(kReportPrompt)) << s.Screen();
        s.Send("k");
        ASSERT_TRUE(s.WaitFor(kGraphics)) << "the run went on to the picture";
        s.Send("k");
        EXPECT_EQ(ExitCode(s.Wait()), 0);
        ExpectTerminalWhole(s);
    }
}

TEST_F(SignalRun, WithoutAControllingTerminalTheTerminalComesBackToo) {
    // `setsid -w imglook F` at a shell: the streams are the terminal, which is
    // not the run's controlling terminal.
    for (const NamedSignal& ending : {NamedSignal{0, "keys"}, NamedSignal{SIGTERM, "TERM"},
                                      NamedSignal{SIGHUP, "HUP"}, NamedSignal{SIGQUIT, "QUIT"}}) {
        for (const bool picture : {false, true}) {
            SCOPED_TRACE(ending.name + (picture ? " at the picture" : " at the report"));
            PtyOptions o = Symbols();
            o.controllingTerminal = false;
            PtySession s(o);
            ReachWait(s, picture);
            if (ending.number != 0) {
                s.Signal(ending.number);
                const int status = s.Wait();
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.number) << status;
            } else {
                s.Send(picture ? "k" : "kk");
                EXPECT_EQ(ExitCode(s.Wait()), 0);
            }
            ExpectTerminalWhole(s);
        }
    }
}

TEST_F(SignalRun, ARunWithNoTerminalEndsByTheSignalWithoutACoreDump) {
    // `imglook F <pipe >file`: keys from a pipe that stays open, the report in
    // a file; no terminal to give back, and still no core file left.
    for (const NamedSignal& ending : {NamedSignal{SIGTERM, "TERM"}, NamedSignal{SIGRTMIN, "RTMIN"},
                                      NamedSignal{SIGQUIT, "QUIT"}, NamedSignal{SIGSEGV, "SEGV"}}) {
        SCOPED_TRACE(ending.name);
        PtyOptions o = Symbols();
        o.coreDumps = true;
        o.extraEnv.push_back("ASAN_OPTIONS=handle_segv=0");
        o.stdoutToPipe = true;
        o.inChild = [] {
            int fds[2];
            if (pipe(fds) != 0) _exit(126);
            dup2(fds[0], STDIN_FILENO);  // the write end stays open: no end of input
        };
        PtySession s(o);
        const auto atWait = [&s] {
            return s.PipedOutput().find(kReportPrompt) != std::string::npos;
        };
        for (int waited = 0; !atWait() && waited < 5000; waited += 100) {
        }
        ASSERT_TRUE(atWait()) << s.PipedOutput();
        s.Signal(ending.number);
        const int status = s.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.number) << status;
        EXPECT_FALSE(WCOREDUMP(status)) << "no core dump";
        for (const std::string& name : dir_.Listing()) {
            EXPECT_FALSE(name.starts_with("core")) << "left behind: " << name;
        }
        EXPECT_EQ(s.Screen(), "") << "nothing for the terminal";
    }
}

TEST_F(SignalRun, ATerminalThatStoppedReadingStillGetsTheEndAtSigterm) {
    // The terminal reads nothing once the picture has begun, as a stopped
    // multiplexer: its output queue fills and the run waits in the middle of
    // drawing. SIGTERM then still leaves the picture, the alternate screen and
    // the hidden cursor, whenever the terminal reads again.
    for (int round = 1; round <= 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        PtySession s(Symbols());
        s.Resize(300, 90, 300 * 8, 90 * 16);  // a picture larger than the queue
        ASSERT_TRUE(s.WaitFor(kReportPrompt));
        s.Send("k");
        ASSERT_TRUE(s.WaitFor(kGraphics));
        Sleep(300);
        s.Signal(SIGTERM);
        // Still nothing read until the run has ended.
        for (int waited = 0; s.Running() && waited < 5000; waited += 10) Sleep(10);
        const int status = s.Wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        const std::string screen = s.Screen();
        ASSERT_TRUE(screen.ends_with(kEndOfPicture))
            << screen.substr(screen.size() - std::min<size_t>(screen.size(), 80));
        ExpectTerminalWhole(s);
    }
}

}  // namespace
}  // namespace imglook
