/*
 * Composes the variable lists that child processes are started with and gives the test process the
 * same base. The first call of Base() fixes that base for the life of the process, and
 * EnvironmentWith() edits a copy of it. ExecArray() then turns such a list into pointers without
 * copying the text.
 */
#include "support/test_environment.h"

#include <cstdlib>
#include <stdexcept>

namespace imglook::test {
namespace {

std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// Read once, before UseBaseEnvironment() replaces what they come from.
const std::vector<std::string>& Base() {
    static const std::vector<std::string> base = [] {
        std::vector<std::string> entries;
        const auto keep = [&](const char* name, const char* fallback) {
            const char* value = std::getenv(name);
            if (value == nullptr) value = fallback;
            if (value != nullptr) entries.push_back(std::string(name) + '=' + value);
        };
        keep("PATH", "/usr/local/bin:/usr/bin:/bin");
        keep("HOME", "/");
        for (const char* name : {"TMPDIR", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            keep(name, nullptr);
        }
        entries.push_back("LC_ALL=C.UTF-8");
        entries.push_back("TERM=xterm");
        return entries;
    }();
    return base;
}

}  // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& added) {
    std::vector<std::string> entries = Base();
    for (const std::string& entry : added) {
        const std::string name = NameOf(entry);
        // Earlier entries of the name go first, so no name stands twice and the last one given
        // wins: TERM=a followed by TERM=b leaves TERM=b.
        std::erase_if(entries, [&](const std::string& e) { return NameOf(e) == name; });
        if (entry.find('=') != std::string::npos) entries.push_back(entry);
    }
    return entries;
}

std::vector<char*> ExecArray(std::vector<std::string>& entries) {
    std::vector<char*> array;
    for (std::string& entry : entries) array.push_back(entry.data());
    array.push_back(nullptr);
    return array;
}

void UseBaseEnvironment() {
    // Base() reads the variables with getenv on its first call, so it has to run before clearenv
    // empties them.
    const std::vector<std::string> base = Base();
    if (clearenv() != 0) throw std::runtime_error("clearenv failed");
    for (const std::string& entry : base) {
        const size_t equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
}

}  // namespace imglook::test
