/*
 * Builds the help text from a fixed opening and two tables, the environment settings and the exit
 * statuses, so a new table row shows up without a change here. Wrapped breaks the long meanings
 * into lines.
 */
#include "platform/run/settings.h"

namespace imglook {
namespace {

// text in lines of at most 79 columns, each after indent blanks; the first
// line's indent is left to the caller.
std::string Wrapped(std::string_view text, size_t indent) {
    constexpr size_t kWidth = 79;
    std::string out;
    // A column equal to indent means the line has no word yet: no blank goes before its first
    // word, and a word too long for any line stands alone, uncut.
    size_t column = indent;
    while (!text.empty()) {
        const size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        // The 1 is the blank before the word: at column 75 a word of 3 still fits (75 + 1 + 3 =
        // 79), one of 4 wraps.
        if (column > indent && column + 1 + word.size() > kWidth) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
        } else if (column > indent) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        // After the last word blank is npos, and blank + 1 would be 0: nothing would be removed
        // and the loop would not end.
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    }
    return out;
}

}  // namespace

std::string UsageText() {
    std::string text =
        "Usage: imglook FILE\n"
        "Show the header of a 16-colour PCX file, then, after a key, the picture in\n"
        "the terminal as an EGA/VGA PC showed it.\n"
        "A run takes one file (the whole command line is its name) and waits for two\n"
        "keys: one after the report, one after the picture. Standard input that ends\n"
        "(</dev/null, a pipe) ends the run at the next wait: before the picture when\n"
        "it ends at the first. See imglook(1), or in the source man -l docs/imglook.1.\n"
        "\n"
        "  -h, --help  show this text and exit\n"
        "  --version   show the version and exit\n"
        "\n"
        "Environment:\n";
    for (const EnvironmentSetting& e : kEnvironmentSettings) {
        text += "  " + std::string(e.name) + "=" +
                (e.values.empty() ? std::string("FILE.png") : std::string(e.values)) + "\n      " +
                Wrapped(e.meaning, 6) + "\n";
    }
    text += "\nExit status:\n";
    for (const ExitStatusMeaning& s : kExitStatuses) {
        // The 5 is two blanks, a status of one digit and two blanks.
        text += "  " + std::to_string(s.status) + "  " + Wrapped(s.meaning, 5) + "\n";
    }
    return text;
}

}  // namespace imglook
