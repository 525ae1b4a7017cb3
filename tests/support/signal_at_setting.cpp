// Preloaded into the program by tests: each time the program sets what the
// signal numbered by SIGNAL_AT_SETTING does, the process gets that signal
// right after, as if another process sent it at that moment.
#include <dlfcn.h>
#include <signal.h>

#include <cstdlib>

using SigactionFunction = int (*)(int, const struct sigaction*, struct sigaction*);

extern "C" int sigaction(int sig, const struct sigaction* action, struct sigaction* old) {
    const auto next = reinterpret_cast<SigactionFunction>(dlsym(RTLD_NEXT, "sigaction"));
    const int result = next(sig, action, old);
    const char* chosen = std::getenv("SIGNAL_AT_SETTING");
    if (result == 0 && action != nullptr && chosen != nullptr && std::atoi(chosen) == sig) {
        raise(sig);
    }
    return result;
}
