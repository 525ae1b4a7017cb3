#include "platform/run/run.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/machine/failure.h"
#include "platform/os/signals.h"
#include "platform/os/write_all.h"
#include "platform/run/program.h"
#include "platform/run/settings.h"
#include "platform/screen/debug_report.h"
#include "platform/screen/known_terminals.h"
#include "platform/screen/screen_termcap.h"
#include "platform/session/run_end.h"
#include "util/utf8.h"

namespace imglook {
namespace {

// Exit status 1 when the text cannot be written, with its line, as for a run.
int PrintAndExit(std::string_view text) {
    if (WriteAll(STDOUT_FILENO, text, 0)) return 0;
    const std::string line =
        "imglook: cannot write to standard output (" + std::string(std::strerror(errno)) + ")\n";
    WriteAll(STDERR_FILENO, line, 0);
    return 1;
}

// Sets value from the environment variable when it names one; a value that
// names nothing leaves it as it is, with a line in warnings.
template <typename Value>
void ReadNamedSetting(const char* variable, std::optional<Value> (*named)(std::string_view),
                      Value& value, std::string_view unknown, std::string& warnings) {
    const char* text = std::getenv(variable);
    if (text == nullptr) return;
    if (const std::optional<Value> found = named(text)) {
        value = *found;
        return;
    }
    warnings += "imglook: ";
    warnings += variable;
    warnings += ": ";
    warnings += unknown;
    warnings += '\n';
}

// A closed standard stream is opened on /dev/null, so that no file the run
// opens later takes its number. It is opened for reading only: a closed input
// reads as its end, and a write to a closed output still fails (EBADF), so a
// closed standard output is lost output, as a full one is. One poll tells
// which are closed.
void OpenClosedStandardStreams() {
    std::array<pollfd, 3> streams{};
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) streams[static_cast<size_t>(fd)].fd = fd;
    const bool polled = poll(streams.data(), streams.size(), 0) >= 0;
    for (const pollfd& stream : streams) {
        const int fd = stream.fd;
        const bool closed =
            polled ? (stream.revents & POLLNVAL) != 0 : fcntl(fd, F_GETFD) < 0 && errno == EBADF;
        if (!closed) continue;
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

}  // namespace

std::string CommandLineOf(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        line += ' ';
        line += argv[i];
    }
    return line;
}

bool LocaleIsUtf8() {
    std::string name = "C";
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        name = value;
        break;
    }
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The name says the codeset where it has one (C.UTF-8, en_GB.utf8,
    // de_DE.ISO-8859-1), whether or not the locale is installed, and C and
    // POSIX are ASCII: only a name without one (en_US, ja_JP) has its
    // definition loaded to learn it, which costs a run's start-up a tenth of
    // a millisecond.
    const size_t dot = lower.find('.');
    if (dot != std::string::npos) {
        const std::string codeset = lower.substr(dot + 1, lower.find('@', dot) - dot - 1);
        return codeset == "utf-8" || codeset == "utf8";
    }
    if (lower == "c" || lower == "posix" || lower.starts_with("c@")) return false;
    locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    const bool utf8 = std::string_view(nl_langinfo_l(CODESET, locale)) == "UTF-8";
    freelocale(locale);
    return utf8;
}

RunSetup SetupOfProcess(int argc, const char* const* argv) {
    RunSetup s;
    s.commandLine = CommandLineOf(argc, argv);
    s.keyboardFd = STDIN_FILENO;
    s.stderrFd = STDERR_FILENO;
    ReadNamedSetting("IMGLOOK_DISPLAY", DisplayFormNamed, s.displayForm, "unknown form, using auto",
                     s.warnings);
    ReadNamedSetting("IMGLOOK_MODE", ModeChoiceNamed, s.modeChoice, "unknown mode, using header",
                     s.warnings);
    ReadNamedSetting("IMGLOOK_CELL", CellSettingNamed, s.cellSetting,
                     "not a cell size (such as 10x23 or 1:2.3), ignored", s.warnings);
    if (const char* snapshot = std::getenv("IMGLOOK_SNAPSHOT")) s.snapshotPath = snapshot;
    const char* debug = std::getenv("IMGLOOK_DEBUG");
    s.debug = debug != nullptr && std::string_view(debug) == "1";
    s.utf8Terminal = LocaleIsUtf8();
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    s.environment.term = variable("TERM");
    s.environment.termProgram = variable("TERM_PROGRAM");
    s.environment.lcTerminal = variable("LC_TERMINAL");
    s.environment.colorTerm = variable("COLORTERM");
    s.environment.tmux = std::getenv("TMUX") != nullptr;
    s.environment.vte = std::getenv("VTE_VERSION") != nullptr;
    s.environment.kittyWindow = std::getenv("KITTY_WINDOW_ID") != nullptr;
    s.environment.screen = std::getenv("STY") != nullptr;
    if (s.environment.screen) s.environment.screenColours = TermcapColours(variable("TERMCAP"));
    s.keyboardIsTerminal = isatty(STDIN_FILENO) == 1;
    s.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
    s.errorsAreTerminal = isatty(STDERR_FILENO) == 1;
    // The screen is standard output when that is a terminal, else the
    // controlling terminal, but only when a person at it gives the keys: with
    // both streams redirected a script's terminal is left alone (headless).
    // The keyboard and the screen are one terminal when they are one device
    // (`imglook F >/dev/pts/N` makes them two), or when standard input is the
    // controlling terminal that /dev/tty opens.
    if (s.outputIsTerminal) {
        s.terminalFd = STDOUT_FILENO;
        struct stat keyboard {
        }, screen{};
        s.screenIsKeyboard = s.keyboardIsTerminal && fstat(STDIN_FILENO, &keyboard) == 0 &&
                             fstat(STDOUT_FILENO, &screen) == 0 &&
                             keyboard.st_rdev == screen.st_rdev;
    } else {
        s.stdoutFd = STDOUT_FILENO;
        if (s.keyboardIsTerminal) {
            s.terminalFd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
            s.ownsTerminalFd = s.terminalFd >= 0;
            s.screenIsKeyboard = s.ownsTerminalFd && tcgetsid(STDIN_FILENO) != -1;
        }
    }
    return s;
}

int RunProgram(const RunSetup& setup, void (*entry)()) {
    // At a terminal the run's first clear would wipe the warnings at once:
    // there they come after the run, with the terminal as it was found.
    if (!setup.errorsAreTerminal) WriteAll(setup.stderrFd, setup.warnings, 0);
    ResetProgram();
    RunFacts& facts = Facts();
    facts.commandLine = setup.commandLine;
    facts.modeChoice = setup.modeChoice;
    TerminalSession& session = Session();
    session.keyboardFd = setup.keyboardFd;
    session.keyboardIsTerminal = setup.keyboardIsTerminal;
    session.outputIsTerminal = setup.outputIsTerminal;
    session.errorsAreTerminal = setup.errorsAreTerminal;
    session.utf8Terminal = setup.utf8Terminal;
    session.escapesForbidden = EscapesForbidden(setup.environment);
    Outputs& outputs = RunOutputs();
    outputs.terminal.fd = setup.terminalFd;
    outputs.terminal.capture = setup.terminalCapture;
    outputs.redirect.fd = setup.stdoutFd;
    outputs.redirect.capture = setup.stdoutCapture;
    outputs.errors.fd = setup.stderrFd;
    PresenterState& presenter = Presenter();
    presenter.askedForm = setup.displayForm;
    presenter.snapshotPath = setup.snapshotPath;
    presenter.environment = setup.environment;
    presenter.cellSetting = setup.cellSetting;
    presenter.screenIsKeyboard = setup.screenIsKeyboard;
    presenter.detection.wanted = setup.debug;
    EnterRawMode();

    int status = RunUntilItsEnd(entry);
    // A snapshot asked for and not written has its own status where the run
    // would have ended well, and a line where none has said why.
    if (!presenter.snapshotPath.empty() && !presenter.snapshotWritten &&
        status == ExitStatusOf(RunOutcome::Shown)) {
        status = ExitStatusOf(RunOutcome::SnapshotNotWritten);
        if (!presenter.snapshotFailed) {
            const std::string line = "imglook: cannot write snapshot " +
                                     PrintableText(presenter.snapshotPath, setup.utf8Terminal) +
                                     ": the run ended before the picture\n";
            if (setup.errorsAreTerminal)
                HoldForTerminal(line);
            else
                WriteAll(setup.stderrFd, line, 0);
        }
    }
    RestoreTerminal();
    if (setup.ownsTerminalFd) close(setup.terminalFd);
    if (setup.errorsAreTerminal) {
        WriteAll(setup.stderrFd, setup.warnings + outputs.heldErrors, 0);
    }
    WriteAll(setup.stderrFd, NotesAfterRun(), 0);
    // How the form was chosen, once the terminal is as it was.
    if (setup.debug) WriteAll(setup.stderrFd, DebugReport(presenter), 0);
    return status;
}

int Main(int argc, const char* const* argv, void (*entry)()) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        return PrintAndExit(UsageText());
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        return PrintAndExit("imglook " IMGLOOK_VERSION "\n");
    }
    OpenClosedStandardStreams();
    const RunSetup setup = SetupOfProcess(argc, argv);
    InstallSignalHandlers(setup.keyboardIsTerminal || setup.terminalFd >= 0 ||
                          !setup.snapshotPath.empty());
    return RunProgram(setup, entry);
}

}  // namespace imglook
