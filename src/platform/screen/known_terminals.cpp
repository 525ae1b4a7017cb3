#include "platform/screen/known_terminals.h"

#include <algorithm>

namespace imglook {
namespace {

bool Shows(const Recognition& r, const TerminalEnvironment& env, std::string_view version) {
    const std::string_view term = env.term;
    switch (r.sign) {
        case Sign::None:
            return false;
        case Sign::TermIs:
            return term == r.text;
        case Sign::TermPrefix:
            return term.starts_with(r.text);
        case Sign::TermSuffix:
            return term.ends_with(r.text);
        case Sign::TermPart:
            return term.find(r.text) != std::string_view::npos;
        case Sign::TermProgramIs:
            return env.termProgram == r.text;
        case Sign::LcTerminalIs:
            return env.lcTerminal == r.text;
        case Sign::ColorTermIs:
            return env.colorTerm == r.text;
        case Sign::VersionPrefix:
            return version.starts_with(r.text);
        case Sign::VersionPart:
            return version.find(r.text) != std::string_view::npos;
        case Sign::TmuxSet:
            return env.tmux;
    }
    return false;
}

}  // namespace

bool ShowsRow(const KnownTerminalRow& row, const TerminalEnvironment& env,
              std::string_view version) {
    return Shows(row.shows, env, version) && !Shows(row.unless, env, version);
}

DisplayForm ChooseDisplayForm(const TerminalEnvironment& env, const TerminalReplies& replies) {
    for (const KnownTerminalRow& row : kKnownTerminals) {
        if (row.form != DisplayForm::Auto && ShowsRow(row, env, replies.version)) return row.form;
    }
    const std::vector<int>& attributes = replies.attributes;
    const bool sixelAttribute =
        std::find(attributes.begin(), attributes.end(), 4) != attributes.end();
    if (sixelAttribute || replies.sixelRegisters > 0) return DisplayForm::Sixel;
    return DisplayForm::Symbols;
}

SymbolColours ChooseSymbolColours(const TerminalEnvironment& env, std::string_view version) {
    bool trueColourBelieved = true;
    for (const KnownTerminalRow& row : kKnownTerminals) {
        if ((row.quirks & kNoTrueColour) != 0 && ShowsRow(row, env, version)) {
            trueColourBelieved = false;
        }
    }
    // The enumerators run from the most colours to the fewest.
    SymbolColours colours = SymbolColours::Indexed16;
    for (const KnownTerminalRow& row : kKnownTerminals) {
        if (row.colours >= colours || !ShowsRow(row, env, version)) continue;
        if (row.colours == SymbolColours::TrueColour && !trueColourBelieved) continue;
        colours = row.colours;
    }
    return colours;
}

bool QueryForbidden(const TerminalEnvironment& env) {
    return std::any_of(kKnownTerminals.begin(), kKnownTerminals.end(), [&](const auto& row) {
        return (row.quirks & kNoQuery) != 0 && ShowsRow(row, env, "");
    });
}

}  // namespace imglook
