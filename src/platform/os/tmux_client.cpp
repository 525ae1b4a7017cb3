#include "platform/os/tmux_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace imglook {
namespace {

// tmux answers in a few milliseconds; a server that hangs is not waited for.
constexpr int kAnswerCapMs = 300;
constexpr size_t kMostAnswer = 4096;

}  // namespace

std::string TmuxClientFeatures() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char tmux[] = "tmux", display[] = "display-message", print[] = "-p";
    char format[] = "#{client_termfeatures}";
    char* argv[] = {tmux, display, print, format, nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, tmux, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string answer;
    bool ended = false;  // tmux closed its output: it is done
    if (spawned == 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerCapMs);
        while (answer.size() < kMostAnswer) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) break;
            pollfd fd{out[0], POLLIN, 0};
            const int ready = poll(&fd, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char buffer[512];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ended = n == 0;
                break;
            }
            answer.append(buffer, static_cast<size_t>(n));
        }
    }
    close(out[0]);
    if (spawned != 0) return {};
    // A tmux that has not finished within the cap is ended: its answer, if
    // any, is not taken.
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    return answer;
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
