/*
 * Cuts the capitalised file name out of the run's command line; blanks alone give an empty name.
 */
#include "command/command_tail.h"

#include "platform/machine/run_facts.h"

namespace imglook {

std::string CommandTailName(std::string_view tail) {
    const size_t start = tail.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    tail.remove_prefix(start);
    // The explicit length 2 keeps the NUL in the set; finding neither gives npos, which keeps
    // everything.
    tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
    std::string name(tail);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

std::string CommandTail() {
    return CommandTailName(CommandLine());
}

}  // namespace imglook
