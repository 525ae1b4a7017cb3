/*
 * Decides what a terminal can do by matching its environment and its replies against the rows of
 * kKnownTerminals. A row applies when its sign is seen and its exception is not; the display form
 * and the cell size come from the first fitting row, so the order of the table matters there,
 * while colours and quirks are gathered over all rows. Some questions are answered from the
 * environment alone, before any reply has come.
 */
#include "platform/screen/known_terminals.h"

#include <algorithm>
#include <string>

namespace imglook {
namespace {

bool Shows(const Recognition& r, const TerminalEnvironment& env, std::string_view version,
           std::string_view attributes = {}) {
    const std::string_view term = env.term;
    switch (r.sign) {
        // A row without a sign matches nothing, and an exception without one rules nothing out.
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
        case Sign::VteSet:
            return env.vte;
        case Sign::TmuxRgb:
            return env.tmuxRgb;
        case Sign::KittyWindow:
            return env.kittyWindow;
        case Sign::ScreenSet:
            return env.screen;
        case Sign::Screen256:
            return env.screen && env.screenColours >= 256;
        case Sign::AttributesAre:
            // Missing attributes must not count as a match, even against an empty text.
            return !attributes.empty() && attributes == r.text;
    }
    return false;
}

bool ReadsTerm(Sign sign) {
    return sign == Sign::TermIs || sign == Sign::TermPrefix || sign == Sign::TermSuffix ||
           sign == Sign::TermPart;
}

}  // namespace

// Keeps the order of the reply, since AttributesAre compares the whole text: 62 and 4 become
// "62;4", which differs from "4;62".
std::string AttributesText(const std::vector<int>& attributes) {
    std::string text;
    for (const int a : attributes) {
        if (!text.empty()) text += ';';
        text += std::to_string(a);
    }
    return text;
}

bool ShowsRow(const KnownTerminalRow& row, const TerminalEnvironment& env, std::string_view version,
              std::string_view attributes) {
    return Shows(row.shows, env, version, attributes) &&
           !Shows(row.unless, env, version, attributes);
}

DisplayForm ChooseDisplayForm(const TerminalEnvironment& env, const TerminalReplies& replies) {
    for (const KnownTerminalRow& row : kKnownTerminals) {
        // Rows with Auto say nothing about the form and are passed over, whatever else they hold.
        if (row.form != DisplayForm::Auto && ShowsRow(row, env, replies.version)) return row.form;
    }
    const std::vector<int>& attributes = replies.attributes;
    // Attribute 4 is how a terminal reports sixel graphics. It is consulted only after the table,
    // so a known row overrides what the terminal claims.
    const bool sixelAttribute =
        std::find(attributes.begin(), attributes.end(), 4) != attributes.end();
    if (sixelAttribute || replies.sixelRegisters > 0) return DisplayForm::Sixel;
    return DisplayForm::Symbols;
}

DisplayForm FormByEnvironment(const TerminalEnvironment& env) {
    const auto byReplies = [](const Recognition& r) {
        return r.sign == Sign::VersionPrefix || r.sign == Sign::VersionPart ||
               r.sign == Sign::AttributesAre;
    };
    for (const KnownTerminalRow& row : kKnownTerminals) {
        if (row.form == DisplayForm::Auto) continue;
        // A row that depends on replies might win once they arrive, so the search stops here
        // instead of trying later rows. A form returned below is therefore the one
        // ChooseDisplayForm would pick whatever the replies.
        if (byReplies(row.shows) || byReplies(row.unless)) return DisplayForm::Auto;
        if (ShowsRow(row, env, "")) return row.form;
    }
    return DisplayForm::Auto;
}

SymbolColours ChooseSymbolColours(const TerminalEnvironment& env, std::string_view version) {
    if (LinuxConsole(env)) return SymbolColours::Console;
    // Doubts are collected over the whole table first, because a row that casts one may stand
    // after the row whose claim it cancels.
    bool trueColourBelieved = true, termBelieved = true;
    for (const KnownTerminalRow& row : kKnownTerminals) {
        if (!ShowsRow(row, env, version)) continue;
        if ((row.quirks & kNoTrueColour) != 0) trueColourBelieved = false;
        if ((row.quirks & kTermNotBelieved) != 0) termBelieved = false;
    }
    // The enumerators run from the most colours to the fewest.
    SymbolColours colours = SymbolColours::Indexed16;
    // Takes the richest colours that a believed row claims. With true colour doubted, a row
    // claiming it is skipped, and another claiming 256 colours can still raise the result from 16.
    for (const KnownTerminalRow& row : kKnownTerminals) {
        if (row.colours >= colours || !ShowsRow(row, env, version)) continue;
        if (row.colours == SymbolColours::TrueColour && !trueColourBelieved) continue;
        // Only the row's own sign counts here; an exception that reads TERM does not disqualify
        // it.
        if (!termBelieved && ReadsTerm(row.shows.sign)) continue;
        colours = row.colours;
    }
    return colours;
}

namespace {

bool AnyWithQuirk(const TerminalEnvironment& env, uint8_t quirk) {
    return std::any_of(kKnownTerminals.begin(), kKnownTerminals.end(), [&](const auto& row) {
        // Passing an empty version lets this be asked before the terminal has replied; a row
        // recognised by some version text does not match then.
        return (row.quirks & quirk) != 0 && ShowsRow(row, env, "");
    });
}

}  // namespace

bool QueryForbidden(const TerminalEnvironment& env) {
    return AnyWithQuirk(env, kNoQuery);
}

bool LinuxConsole(const TerminalEnvironment& env) {
    return AnyWithQuirk(env, kLinuxConsole);
}

bool EscapesForbidden(const TerminalEnvironment& env) {
    return AnyWithQuirk(env, kNoEscapes);
}

std::pair<int, int> UsualCell(const TerminalEnvironment& env, const TerminalReplies& replies) {
    const std::string attributes = AttributesText(replies.attributes);
    for (const KnownTerminalRow& row : kKnownTerminals) {
        // The attributes are passed here as well, so a row may be recognised by its exact
        // attribute list. A width of 0 marks a row that gives no cell size, and {0, 0} tells the
        // caller that none was found.
        if (row.cellWidth != 0 && ShowsRow(row, env, replies.version, attributes)) {
            return {row.cellWidth, row.cellHeight};
        }
    }
    return {0, 0};
}

}  // namespace imglook
