#include "platform/os/tmux_client.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/os/child_end.h"

extern char** environ;

namespace imglook {
namespace {

// tmux answers in a few milliseconds; a server that hangs is not waited for.
constexpr int kAnswerCapMs = 300;
constexpr size_t kMostAnswer = 4096;

// Starts `tmux display-message -p FORMAT` with its output to the pipe's
// write end and nothing else of ours; false when it cannot.
bool SpawnTmux(int output, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char tmux[] = "tmux", display[] = "display-message", print[] = "-p";
    // The client's terminal: its features, its name; whether tmux passes
    // escape sequences on to it.
    char format[] =
        "#{client_termfeatures}|#{client_termname}|#{pane_top}|#{pane_left}|#{status}|"
        "#{status-position}|#{allow-passthrough}";
    char* argv[] = {tmux, display, print, format, nullptr};
    const int spawned = posix_spawnp(&pid, tmux, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0;
}

// What tmux writes, read until it closes its output (ended), kMostAnswer
// bytes have come or the deadline has passed.
struct Answer {
    std::string text;
    bool ended = false;  // tmux closed its output: it is done
};

Answer ReadAnswer(int input, WaitClock::time_point deadline) {
    Answer answer;
    while (answer.text.size() < kMostAnswer) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WaitClock::now())
                .count();
        if (left <= 0) break;
        pollfd fd{input, POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[512];
        const ssize_t n = read(input, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            answer.ended = n == 0;
            break;
        }
        answer.text.append(buffer, static_cast<size_t>(n));
    }
    return answer;
}

// Reaps tmux, waiting for its end up to the deadline once it has closed its
// output, and ending it when it has not finished by then (at once while its
// output is open): whether it finished by itself with status 0. Its answer,
// if any, is not taken otherwise.
bool FinishedWell(pid_t pid, bool ended, WaitClock::time_point deadline) {
    int status = 0;
    const bool exited = ChildEndedBy(pid, ended ? deadline : WaitClock::now(), status);
    return ended && exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

namespace {

std::string TmuxAnswer() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    pid_t pid = -1;
    const bool spawned = SpawnTmux(out[1], pid);
    close(out[1]);
    const auto deadline = WaitClock::now() + std::chrono::milliseconds(kAnswerCapMs);
    Answer answer;
    if (spawned) answer = ReadAnswer(out[0], deadline);
    close(out[0]);
    if (!spawned || !FinishedWell(pid, answer.ended, deadline)) return {};
    std::string& text = answer.text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

TmuxFacts AskTmux() {
    return TmuxFactsOf(TmuxAnswer());
}

TmuxFacts TmuxFactsOf(std::string_view answer) {
    TmuxFacts facts;
    facts.answered = !answer.empty();
    std::vector<std::string> fields;
    for (size_t at = 0;;) {
        const size_t bar = answer.find('|', at);
        fields.emplace_back(answer.substr(at, bar == std::string_view::npos ? bar : bar - at));
        if (bar == std::string_view::npos) break;
        at = bar + 1;
    }
    facts.features = fields.front();
    if (fields.size() < 3) return facts;
    facts.termName = fields[1];
    const std::string& passthrough = fields.back();
    facts.passthroughSetting = passthrough;
    // "1" or "on" in tmux 3.3, "all" (invisible panes too) from 3.4.
    facts.passthrough = passthrough == "1" || passthrough == "on" || passthrough == "all";
    if (fields.size() == 7) {
        facts.paneTop = std::atoi(fields[2].c_str());
        facts.paneLeft = std::atoi(fields[3].c_str());
        facts.status = fields[4];
        facts.statusAtTop = fields[5] == "top";
    }
    return facts;
}

bool FeaturesHaveRgb(std::string_view features) {
    while (!features.empty()) {
        const size_t comma = features.find(',');
        if (features.substr(0, comma) == "RGB") return true;
        if (comma == std::string_view::npos) break;
        features.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace imglook
