/*
 * Turns the presenter's record of how a run chose its form, colours and cell size into lines of
 * text. DebugReport parses the recorded replies once and hands them to the helpers that need them,
 * then joins their lines. The helpers only read the state: they work out each reason again from
 * the recorded facts, testing the possible sources in order and naming the first that fits.
 * Strings taken from the environment, the terminal or tmux pass through Escaped, so that they show
 * as text and do not act on the terminal.
 */
#include "platform/screen/debug_report.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/screen/known_terminals.h"
#include "platform/screen/terminal_query.h"
#include "platform/screen/tmux_passthrough.h"

namespace imglook {
namespace {

constexpr std::string_view kPrefix = "imglook: debug: ";

std::string Line(const std::string& text) {
    return std::string(kPrefix) + text + "\n";
}

// SetupOfProcess stores an unset variable as an empty string, so a variable set to nothing also
// prints as (unset).
std::string Named(std::string_view name, const std::string& value) {
    return std::string(name) + "=" + (value.empty() ? std::string("(unset)") : Escaped(value));
}

// These variables are kept as present or not, so one set to an empty value still counts as set.
std::string Flag(std::string_view name, bool set) {
    return std::string(name) + (set ? " set" : " unset");
}

std::string EnvironmentLine(const TerminalEnvironment& e) {
    return Line("environment: " + Named("TERM", e.term) + " " +
                Named("TERM_PROGRAM", e.termProgram) + " " + Named("LC_TERMINAL", e.lcTerminal) +
                " " + Named("COLORTERM", e.colorTerm) + ", " + Flag("TMUX", e.tmux) + ", " +
                Flag("VTE_VERSION", e.vte) + ", " + Flag("KITTY_WINDOW_ID", e.kittyWindow));
}

std::string WindowLine(const DetectionRecord& r) {
    return Line("TIOCGWINSZ: " + std::to_string(r.columns) + "x" + std::to_string(r.rows) +
                " cells, " + std::to_string(r.pixelWidth) + "x" + std::to_string(r.pixelHeight) +
                " pixels" + (r.pixelWidth == 0 ? " (no pixels given)" : ""));
}

// The replies as the form's choice took them, taken again from the record.
TerminalReplies RepliesOf(const DetectionRecord& r) {
    TerminalReplies replies;
    // One partial and one replies serve the whole loop, in the order of the record, so that a
    // reply split over two reads can be put together. The keys collected on the way are dropped
    // here.
    std::string partial;
    std::vector<uint8_t> keys;
    for (const TimedReply& reply : r.replies) TakeReplies(partial, reply.text, replies, keys);
    return replies;
}

std::string QueryLines(const PresenterState& s) {
    const DetectionRecord& r = s.detection;
    // An empty query means that none was sent. The reason is worked out here, and the first that
    // holds is named: a terminal that takes no query comes before a keyboard on another terminal.
    if (r.query.empty()) {
        const char* why = QueryForbidden(s.environment) ? "the terminal takes none (inside tmux, "
                                                          "which passes no query on, or dumb)"
                          : !s.screenIsKeyboard ? "the keyboard is not the screen's terminal"
                                                : "the environment and TIOCGWINSZ settled it";
        return Line(std::string("query: none sent: ") + why);
    }
    // Printed raw, the query would be put to the terminal a second time.
    std::string out = Line("query sent: " + Escaped(r.query));
    for (const TimedReply& reply : r.replies) {
        out += Line("reply after " + std::to_string(reply.ms) + " ms: " + Escaped(reply.text));
    }
    if (r.replies.empty()) {
        out += Line("no reply within " + std::to_string(r.queryMs) + " ms");
    }
    return out;
}

// The first known terminal's row that names a form and shows.
const KnownTerminalRow* FormRowShown(const TerminalEnvironment& env,
                                     const TerminalReplies& replies) {
    // The attributes are turned into text once, before the loop, as each row is matched against
    // the same text.
    const std::string attributes = AttributesText(replies.attributes);
    for (const KnownTerminalRow& row : kKnownTerminals) {
        // A row whose form is Auto names no form and is passed over, even when the terminal
        // matches it. Among the others the order of the table decides.
        if (row.form != DisplayForm::Auto && ShowsRow(row, env, replies.version, attributes)) {
            return &row;
        }
    }
    return nullptr;
}

std::string FormLine(const PresenterState& s, const TerminalReplies& replies) {
    // Through tmux, the terminal outside chose.
    const TerminalEnvironment env =
        s.throughTmux ? OutsideTmux(s.environment, s.detection.tmux) : s.environment;
    std::string why = s.throughTmux ? "through tmux's passthrough, " : "";
    // The form printed is the one recorded in shownForm; these branches only find the words for
    // its reason. A form asked for by name comes before any sign of a terminal, and the device
    // attributes count only when no row matched.
    if (s.askedForm != DisplayForm::Auto) {
        why += "IMGLOOK_DISPLAY=" + std::string(FormRow(s.askedForm).name);
    } else if (const KnownTerminalRow* row = FormRowShown(env, replies)) {
        why += "auto: a sign of " + std::string(row->terminal);
    } else if (replies.sixelRegisters > 0 || !replies.attributes.empty()) {
        why += "auto: the device attributes" +
               std::string(replies.sixelRegisters > 0 ? " and the sixel registers" : "");
    } else {
        why += "auto: nothing names a pixel form";
    }
    return Line("form: " + std::string(FormRow(s.shownForm).name) + " (" + why + ")");
}

std::string ColoursName(SymbolColours colours) {
    switch (colours) {
        case SymbolColours::TrueColour:
            return "true colour";
        case SymbolColours::Indexed256:
            return "256 colours";
        case SymbolColours::Indexed16:
            return "16 colours";
        case SymbolColours::Console:
            return "the Linux console's colours";
    }
    // Reached only by a value outside the four cases above.
    return "";
}

std::string ColoursLine(const PresenterState& s) {
    // Chosen again from the environment and the version, then traced to the first matching row
    // with those colours.
    const SymbolColours colours = ChooseSymbolColours(s.environment, s.version);
    std::string from = "no sign vouches for more";
    for (const KnownTerminalRow& row : kKnownTerminals) {
        // Sixteen colours are what is left when nothing vouches for more, so they are not put down
        // to a terminal even where a row has them.
        if (colours != SymbolColours::Indexed16 && row.colours == colours &&
            ShowsRow(row, s.environment, s.version)) {
            from = "a sign of " + std::string(row.terminal);
            break;
        }
    }
    std::string registers = s.sixelRegisters > 0
                                ? std::to_string(s.sixelRegisters) + " (the terminal's reply)"
                                : "not told (256 at most)";
    return Line("colours: symbols in " + ColoursName(colours) + " (" + from +
                "); sixel registers " + registers);
}

// The order of these tests has to follow SettledCell: pixels from the setting, the terminal's own
// word, the usual cell, the fallback. If one changes without the other, the line names a source
// that did not give the size.
std::string CellSource(const PresenterState& s, const TerminalReplies& replies) {
    const DetectionRecord& r = s.detection;
    if (s.cellSetting.width > 0 && !s.cellSetting.shapeOnly) return "IMGLOOK_CELL";
    std::string from;
    // The counts are tested first because they are the divisors below. A window of 80x24 cells and
    // 800x552 pixels gives 10x23.
    if (r.columns > 0 && r.rows > 0 &&
        PlausibleCell(r.pixelWidth / r.columns, r.pixelHeight / r.rows)) {
        from = "TIOCGWINSZ";
    } else if (PlausibleCell(replies.cellWidth, replies.cellHeight)) {
        from = "the reply to CSI 16 t";
    } else if (RepliedCellSize(replies).first > 0) {
        from = "the replies to CSI 14 t over CSI 18 t";
    } else if (s.usualCell.first > 0) {
        from = "a known terminal's usual cell";
        // Looks up the name of the terminal for the reader; when no row matches, the source is
        // given without one.
        for (const KnownTerminalRow& row : kKnownTerminals) {
            if (row.cellWidth != 0 &&
                ShowsRow(row, s.environment, replies.version, AttributesText(replies.attributes))) {
                from += " (" + std::string(row.terminal) + ")";
                break;
            }
        }
    } else {
        from = "nothing told it: about 1:2.25";
    }
    // A shape sets the width alone and the height still comes from the source found above, so both
    // are named.
    if (s.cellSetting.shapeOnly) from += ", its shape from IMGLOOK_CELL";
    return from;
}

std::string CellLine(const PresenterState& s, const TerminalReplies& replies) {
    const auto [width, height] =
        SettledCell(s.cellSetting, {s.cellWidth, s.cellHeight}, s.usualCell);
    return Line("cell: " + std::to_string(width) + "x" + std::to_string(height) + " pixels (" +
                CellSource(s, replies) + ")");
}

std::string TmuxLine(const DetectionRecord& r) {
    // Outside tmux the empty string adds no line to the report.
    if (!r.inTmux) return {};
    if (!r.tmux.answered) return Line("tmux: the server did not answer");
    std::string line = "tmux: client terminal " + Named("TERM", r.tmux.termName) + ", features " +
                       Escaped(r.tmux.features) + ", allow-passthrough " +
                       Escaped(r.tmux.passthroughSetting);
    // The advice appears only when passthrough is off, the case in which the setting can help.
    if (!r.tmux.passthrough) {
        line +=
            " (pictures inside tmux are symbols; `tmux set -g allow-passthrough on` lets "
            "a pixel form through where the terminal outside has one)";
    }
    return Line(line);
}

}  // namespace

// Gives printable ASCII as it is and spells out the rest: ESC [ c becomes \e[c, and byte 0x9B
// becomes \x9B. A backslash is doubled, so that one in the text cannot be taken for the start of
// an escape.
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // As a signed char, a byte from 0x80 up would be negative and would print with leading F
        // digits.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == 0x1B) {
            out += "\\e";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            // Five characters: the backslash, the x, two digits and the closing null.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

std::string DebugReport(const PresenterState& s) {
    const DetectionRecord& r = s.detection;
    // Without a choice the other lines would describe a record that was not filled in, so this
    // line stands alone.
    if (!r.chosen) return Line("no graphics mode was set: no form chosen");
    const TerminalReplies replies = RepliesOf(r);
    // Each piece brings its own line ends from Line, so plain joining is enough.
    return EnvironmentLine(s.environment) + WindowLine(r) + QueryLines(s) + FormLine(s, replies) +
           ColoursLine(s) + CellLine(s, replies) + TmuxLine(r);
}

}  // namespace imglook
