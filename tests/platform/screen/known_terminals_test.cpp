/*
 * Checks how a terminal is recognised and what follows from it: the form a picture is shown in,
 * the colours of its symbols, its usual cell, and whether it may be queried. Raw reply bytes go
 * through TakeReplies into a TerminalReplies, which ChooseDisplayForm weighs together with the
 * environment; FormByEnvironment has to reach its answer from the environment alone. The first
 * tests use terminals written out by hand. The last one walks kKnownTerminals itself and builds,
 * for each row, a terminal that shows just that row's sign, so a new row is tested without a new
 * case.
 */
#include "platform/screen/known_terminals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace imglook {
namespace {

// A name outranks the sixel attribute: WezTerm lists 4 among its attributes and still gets the
// iTerm2 form, while foot, mlterm and Konsole get sixel by that 4. Multiplexers outrank both, so
// tmux with a 4 and GNU screen with kitty's version string stay with symbols. Where neither a name
// nor a 4 is found, symbols are the answer.
TEST(KnownTerminals, ChoiceFromEnvironmentAndReplies) {
    struct Case {
        const char* what;
        // The five values in braces are TERM, TERM_PROGRAM, LC_TERMINAL, COLORTERM and the tmux
        // flag, in the order the struct declares them. Four are strings, so swapping two of those
        // members would compile and quietly change what the cases mean.
        TerminalEnvironment env;
        std::string replies;
        DisplayForm form;
    };
    const Case cases[] = {
        {"kitty by TERM", {"xterm-kitty", "", "", "", false}, "", DisplayForm::Kitty},
        {"kitty by version",
         {"xterm-256color", "", "", "", false},
         "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c",
         DisplayForm::Kitty},
        {"iTerm2", {"xterm-256color", "iTerm.app", "iTerm2", "", false}, "", DisplayForm::Iterm},
        {"iTerm2 by version",
         {"xterm", "", "", "", false},
         "\x1bP>|iTerm2 3.5.0\x1b\\\x1b[?62;4c",
         DisplayForm::Iterm},
        {"WezTerm",
         {"xterm-256color", "WezTerm", "", "", false},
         "\x1bP>|WezTerm 20230712\x1b\\\x1b[?65;4;6;18;22c",
         DisplayForm::Iterm},
        {"foot",
         {"foot", "", "", "", false},
         "\x1bP>|foot(1.13.1)\x1b\\\x1b[?1;0;1024S\x1b[?62;4;22c",
         DisplayForm::Sixel},
        {"mlterm", {"mlterm", "", "", "", false}, "\x1b[?63;1;2;3;4;7;29c", DisplayForm::Sixel},
        {"xterm -ti vt340",
         {"xterm", "", "", "", false},
         "\x1bP>|XTerm(379)\x1b\\\x1b[?1;0;16S\x1b[?63;1;2;4;6;9;15;16;22;28;29c",
         DisplayForm::Sixel},
        {"xterm without sixel",
         {"xterm-256color", "", "", "", false},
         "\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
         DisplayForm::Symbols},
        {"tmux", {"tmux-256color", "tmux", "", "", true}, "\x1b[?62;4c", DisplayForm::Symbols},
        {"screen", {"screen", "", "", "", false}, "", DisplayForm::Symbols},
        {"no reply at all", {"xterm", "", "", "", false}, "", DisplayForm::Symbols},
        {"ghostty", {"xterm-ghostty", "ghostty", "", "truecolor", false}, "", DisplayForm::Kitty},
        {"ghostty by version",
         {"xterm-256color", "", "", "", false},
         "\x1bP>|ghostty 1.1.0\x1b\\\x1b[?62;22c",
         DisplayForm::Kitty},
        {"iTerm2 over ssh: LC_TERMINAL alone",
         {"xterm", "", "iTerm2", "", false},
         "",
         DisplayForm::Iterm},
        {"Konsole with sixel",
         {"xterm-256color", "", "", "truecolor", false},
         "\x1bP>|Konsole 24.02\x1b\\\x1b[?62;4c",
         DisplayForm::Sixel},
        {"VTE, no sixel",
         {"xterm-256color", "", "", "truecolor", false},
         "\x1bP>|VTE(7600)\x1b\\\x1b[?65;1;9c",
         DisplayForm::Symbols},
        {"GNU screen, whatever runs outside it",
         {"screen.xterm-256color", "", "", "", false},
         "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;4c",
         DisplayForm::Symbols},
    };
    for (const Case& c : cases) {
        TerminalReplies replies;
        // Fresh for each case, because TakeReplies keeps an unfinished sequence here between calls
        // and a leftover would run into the next terminal's bytes.
        std::string partial;
        std::vector<uint8_t> keys;
        TakeReplies(partial, c.replies, replies, keys);
        EXPECT_EQ(ChooseDisplayForm(c.env, replies), c.form) << c.what;
        // Whatever is not recognised as a reply is handed on as typed keys, so a byte left here
        // would act as a key press in the program.
        EXPECT_TRUE(keys.empty()) << c.what;
    }
}

// Auto says that the environment leaves the question open. TERM=xterm-kitty, GNU screen, tmux and
// a dumb terminal settle it, while a plain xterm and iTerm2's TERM_PROGRAM do not, although the
// latter leads to a form once the replies have been weighed.
TEST(KnownTerminals, TheFormThatTheEnvironmentSettles) {
    // Settled: no reply can change it, so the query is not needed for it.
    struct Case {
        const char* what;
        TerminalEnvironment env;
        DisplayForm form;  // Auto: left to the replies
    };
    // The braces stop at the tmux flag, so the kitty window flag is set by name. The two copies
    // below keep it and change one thing each, which shows that the flag alone settles nothing and
    // that TERM=screen overrides it.
    TerminalEnvironment kittyWindow{"xterm-256color", "", "", "", false};
    kittyWindow.kittyWindow = true;
    TerminalEnvironment vteFromKitty = kittyWindow;
    vteFromKitty.vte = true;
    TerminalEnvironment screenInKitty = kittyWindow;
    screenInKitty.term = "screen";
    const Case cases[] = {
        {"kitty by TERM", {"xterm-kitty", "", "", "", false}, DisplayForm::Kitty},
        // Every terminal started from a kitty window keeps the variable: an
        // xterm started there must not be sent kitty graphics.
        {"kitty by its window, another TERM", kittyWindow, DisplayForm::Auto},
        {"a VTE terminal started from kitty", vteFromKitty, DisplayForm::Auto},
        {"GNU screen inside kitty", screenInKitty, DisplayForm::Symbols},
        {"tmux", {"tmux-256color", "tmux", "", "", true}, DisplayForm::Symbols},
        {"a dumb terminal", {"dumb", "", "", "", false}, DisplayForm::None},
        {"xterm: what it draws is in its replies", {"xterm", "", "", "", false}, DisplayForm::Auto},
        // A row that names its form by the version comes first.
        {"iTerm2 by TERM_PROGRAM", {"xterm", "iTerm.app", "", "", false}, DisplayForm::Auto},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormByEnvironment(c.env), c.form) << c.what;
        // Settled, it is the form the replies lead to as well.
        if (c.form != DisplayForm::Auto) {
            // Empty replies stand for a terminal that stays silent. Cases left at Auto are
            // skipped, since for them the replies may decide otherwise.
            EXPECT_EQ(ChooseDisplayForm(c.env, {}), c.form) << c.what;
        }
    }
}

// COLORTERM, the version and TERM can each vouch for true colour, and TERM ending in -256color
// gives 256 colours when nothing better is said. TERM=linux stays with the console's colours even
// against COLORTERM. The same TERM=screen means two things: with the tmux flag it gives 256
// colours and lets COLORTERM raise them, without it the answer is 16 whatever COLORTERM or the
// version says.
TEST(KnownTerminals, SymbolColoursFromWhatTheTerminalSays) {
    struct Case {
        TerminalEnvironment env;
        // The bare version text, as TakeReplies leaves it once the DCS framing is taken off.
        std::string_view version;
        SymbolColours colours;
    };
    for (const Case& c : {
             Case{{"xterm", "", "", "truecolor", false}, "", SymbolColours::TrueColour},
             Case{{"xterm", "", "", "", false}, "XTerm(379)", SymbolColours::TrueColour},
             Case{{"xterm-256color", "", "", "", false}, "", SymbolColours::Indexed256},
             Case{{"alacritty", "", "", "", false}, "", SymbolColours::TrueColour},
             Case{{"xterm-kitty", "", "", "", false}, "", SymbolColours::TrueColour},
             Case{{"xterm", "", "", "", false}, "", SymbolColours::Indexed16},
             // The Linux console: its own 16 colours, 8 of them as backgrounds.
             Case{{"linux", "", "", "", false}, "", SymbolColours::Console},
             Case{{"linux", "", "", "truecolor", false}, "", SymbolColours::Console},
             Case{{"tmux-256color", "tmux", "", "", true}, "", SymbolColours::Indexed256},
             Case{{"screen", "tmux", "", "", true}, "", SymbolColours::Indexed256},
             Case{{"screen", "tmux", "", "truecolor", true}, "", SymbolColours::TrueColour},
             // GNU screen knows no true colour, whatever the terminal outside says.
             Case{{"screen", "", "", "truecolor", false}, "", SymbolColours::Indexed16},
             Case{{"screen.xterm-256color", "", "", "", false}, "", SymbolColours::Indexed256},
             Case{{"xterm", "", "", "24bit", false}, "", SymbolColours::TrueColour},
             Case{{"xterm-direct", "", "", "", false}, "", SymbolColours::TrueColour},
             Case{{"xterm-ghostty", "", "", "", false}, "", SymbolColours::TrueColour},
             Case{{"wezterm", "", "", "", false}, "", SymbolColours::TrueColour},
             Case{{"foot-extra", "", "", "", false}, "", SymbolColours::TrueColour},
             Case{{"contour", "", "", "", false}, "", SymbolColours::TrueColour},
             Case{
                 {"xterm-256color", "", "", "", false}, "Konsole 24.02", SymbolColours::TrueColour},
             Case{{"xterm-256color", "", "", "", false}, "VTE(7600)", SymbolColours::TrueColour},
             Case{{"xterm", "", "", "", false}, "mlterm(3.9.3)", SymbolColours::TrueColour},
             // iTerm2 names itself by TERM_PROGRAM, but vouches for true colour
             // only by its version or COLORTERM.
             Case{{"xterm", "iTerm.app", "iTerm2", "", false}, "", SymbolColours::Indexed16},
             Case{{"xterm", "", "", "", false}, "iTerm2 3.5.0", SymbolColours::TrueColour},
             // Inside screen, a terminal's own name vouches for nothing.
             Case{{"screen", "", "", "", false}, "XTerm(379)", SymbolColours::Indexed16},
         }) {
        EXPECT_EQ(ChooseSymbolColours(c.env, c.version), c.colours)
            << c.env.term << " " << c.env.colorTerm << " " << c.version;
    }
}

// Every row decides what it says for a terminal that shows its sign alone:
// no earlier row hides it, and its quirks hold.
TEST(KnownTerminals, EachRowLeadsToItsFormAndColours) {
    for (const KnownTerminalRow& row : kKnownTerminals) {
        // Kept as a std::string because the AttributesAre case passes c_str() to atoi, which reads
        // on until a character that is no digit and so needs the closing null.
        const std::string text(row.shows.text);
        SCOPED_TRACE(testing::Message() << row.terminal << ": " << text);
        // Both start out empty, so the sign set in the switch is the only thing known of the
        // terminal. A row that needed a second sign to work would fail here.
        TerminalEnvironment env;
        TerminalReplies replies;
        switch (row.shows.sign) {
            case Sign::None:
                ADD_FAILURE() << "a row that nothing shows";
                // Inside a switch this continues the enclosing loop, so the checks below are
                // skipped and the next row is tried.
                continue;
            case Sign::TermIs:
                env.term = text;
                break;
            // The signs that match a part of the text get something added around it, so that a
            // comparison of the whole string in place of the part would be noticed.
            case Sign::TermPrefix:
                env.term = text + "-x";
                break;
            case Sign::TermSuffix:
                env.term = "x" + text;
                break;
            case Sign::TermPart:
                env.term = "x-" + text + "-x";
                break;
            case Sign::TermProgramIs:
                env.termProgram = text;
                break;
            case Sign::LcTerminalIs:
                env.lcTerminal = text;
                break;
            case Sign::ColorTermIs:
                env.colorTerm = text;
                break;
            case Sign::VersionPrefix:
                replies.version = text + " 1.0";
                break;
            case Sign::VersionPart:
                replies.version = "x " + text + " 1.0";
                break;
            case Sign::TmuxSet:
                env.tmux = true;
                break;
            case Sign::VteSet:
                env.vte = true;
                break;
            case Sign::TmuxRgb:
                env.tmuxRgb = true;
                break;
            case Sign::KittyWindow:
                env.kittyWindow = true;
                break;
            case Sign::ScreenSet:
                env.screen = true;
                break;
            // Two facts are needed for this sign: being inside screen, and screen passing on 256
            // colours.
            case Sign::Screen256:
                env.screen = true;
                env.screenColours = 256;
                break;
            case Sign::AttributesAre:
                // Splits text such as "1;2;4" into numbers: atoi reads from at and stops at the
                // semicolon, then at moves just past it, here 0, 2, 4. The break is what ends the
                // loop after the last number. Without it, find gives npos, npos + 1 wraps to 0,
                // and the parsing would start over for ever.
                for (size_t at = 0; at < text.size(); at = text.find(';', at) + 1) {
                    replies.attributes.push_back(std::atoi(text.c_str() + at));
                    if (text.find(';', at) == std::string::npos) break;
                }
                break;
        }
        const std::string attributes = AttributesText(replies.attributes);
        // Everything below presumes that the row matches. As an assertion it leaves the whole
        // test, so rows after a failing one are not tried.
        ASSERT_TRUE(ShowsRow(row, env, replies.version, attributes));
        // A width of 0 marks a row that knows no usual cell. The braces turn the stored sides into
        // int without narrowing, so that the pair has the type UsualCell is compared in.
        if (row.cellWidth != 0) {
            EXPECT_EQ(UsualCell(env, replies), std::pair(int{row.cellWidth}, int{row.cellHeight}));
        }
        // Auto in a row means that it vouches for no form and leaves that to other rows or the
        // replies.
        if (row.form != DisplayForm::Auto) {
            EXPECT_EQ(ChooseDisplayForm(env, replies), row.form);
        }
        const SymbolColours colours = ChooseSymbolColours(env, replies.version);
        // A row with this quirk is a ceiling: the colours stay below true colour even when
        // COLORTERM asks for it. A row without it is a floor: one that vouches for Indexed256
        // passes with TrueColour too, but not with Indexed16. The COLORTERM set in the first
        // branch stays in env for the checks that follow.
        if ((row.quirks & kNoTrueColour) != 0) {
            EXPECT_NE(colours, SymbolColours::TrueColour);
            env.colorTerm = "truecolor";
            EXPECT_NE(ChooseSymbolColours(env, replies.version), SymbolColours::TrueColour)
                << "true colour from elsewhere is not believed either";
        } else {
            // As many colours as the row vouches for (the enumerators run from
            // the most to the fewest); another row's sign may give more.
            EXPECT_LE(colours, row.colours);
        }
        // These signs come from replies, so env holds nothing of them. QueryForbidden is given env
        // alone and has to answer before any query is sent, hence it cannot forbid one for such a
        // row.
        const bool versionSign = row.shows.sign == Sign::VersionPrefix ||
                                 row.shows.sign == Sign::VersionPart ||
                                 row.shows.sign == Sign::AttributesAre;
        EXPECT_EQ(QueryForbidden(env), (row.quirks & kNoQuery) != 0 && !versionSign);
        // The row must stop matching once its exception holds as well. Only the tmux and VTE flags
        // are raised here, so an exception by another sign needs its own line. The || keeps a flag
        // that the row's own sign has already set.
        if (row.unless.sign != Sign::None) {
            env.tmux = env.tmux || row.unless.sign == Sign::TmuxSet;
            env.vte = env.vte || row.unless.sign == Sign::VteSet;
            EXPECT_FALSE(ShowsRow(row, env, replies.version)) << "overruled by its unless";
        }
    }
}

}  // namespace
}  // namespace imglook
