// The terminals this program knows, one row per sign that shows one, and
// what each sign implies: the form `auto` picks, how many colours the symbols
// may use, and the quirks. A new terminal, or a new way to recognise one, is
// a row; the choices below read the whole table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/screen/display_forms.h"
#include "platform/screen/terminal_environment.h"
#include "platform/screen/terminal_query.h"
#include "render/terminal_colours.h"

namespace imglook {

// Where a terminal shows itself; each takes the row's text but TmuxSet, VteSet,
// KittyWindow, ScreenSet and Screen256.
enum class Sign : uint8_t {
    None,           // never shows (a row's `unless` when it has none)
    TermIs,         // TERM is the text
    TermPrefix,     // TERM begins with it
    TermSuffix,     // TERM ends with it
    TermPart,       // TERM contains it
    TermProgramIs,  // TERM_PROGRAM is it
    LcTerminalIs,   // LC_TERMINAL is it
    ColorTermIs,    // COLORTERM is it
    VersionPrefix,  // the version that the query's reply gives begins with it
    VersionPart,    // that version contains it
    TmuxSet,        // TMUX is set: the run is inside tmux
    VteSet,         // VTE_VERSION is set: the run is in a VTE terminal, or in a multiplexer there
    TmuxRgb,        // tmux says its client's terminal has true colour
    KittyWindow,    // KITTY_WINDOW_ID is set: the run is in a kitty window
    AttributesAre,  // the device attributes reply's parameters are the text (after "?")
    ScreenSet,      // STY is set: the run is inside GNU screen
    Screen256,      // GNU screen says it passes 256 colours on (Co#256 or more in its TERMCAP)
};

// What a sign implies beyond the form and the colours.
enum TerminalQuirk : uint8_t {
    kNoQuery = 1,       // the terminal query is never sent: its replies would go astray
    kNoTrueColour = 2,  // true colour, whoever vouches for it, is not believed
    // The Linux console: 8 background colours (bright foregrounds by bold),
    // and of the block symbols only the half blocks in its fonts.
    kLinuxConsole = 4,
    kNoEscapes = 8,  // no escape sequence at all (a dumb terminal): text alone
    // What TERM says of colours is not believed: a multiplexer that says
    // what it passes on (GNU screen), whatever TERM a user set inside it.
    kTermNotBelieved = 16,
};

struct Recognition {
    Sign sign = Sign::None;
    std::string_view text = {};
};

struct KnownTerminalRow {
    std::string_view terminal;  // whose sign it is, for readers and test messages
    Recognition shows;
    Recognition unless;  // a sign that overrules this one
    // The form `auto` picks; Auto when the sign says nothing about it. The
    // first row that names one decides, so the multiplexers come first.
    DisplayForm form = DisplayForm::Auto;
    // The most colours the symbols may use on this sign's word; Indexed16
    // when it vouches for nothing beyond the 16 named ones.
    SymbolColours colours = SymbolColours::Indexed16;
    uint8_t quirks = 0;  // TerminalQuirk flags
    // The cell in pixels that the terminal usually has, for when nothing
    // tells it (0x0: not known).
    uint8_t cellWidth = 0, cellHeight = 0;
};

// clang-format off
inline constexpr auto kKnownTerminals = std::to_array<KnownTerminalRow>({
    // Multiplexers: the picture is symbols unless IMGLOOK_DISPLAY names
    // another form. tmux turns true colour into what the terminal outside it
    // shows, and passes no query through.
    {"tmux", {Sign::TmuxSet}, {}, DisplayForm::Symbols, SymbolColours::Indexed256, kNoQuery},
    {"tmux", {Sign::TermPrefix, "tmux"}, {}, DisplayForm::Symbols},
    // tmux 3.2 and later pass true colour on where the terminal outside has
    // it, and say so.
    {"tmux", {Sign::TmuxRgb}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    // GNU screen (4.x) knows no true colour and draws what it does not know
    // wrongly; tmux may run with TERM=screen. Inside it (STY), the colours
    // are what its TERMCAP says it passes on to the terminal outside, not
    // what a TERM set inside screen claims.
    {"GNU screen", {Sign::TermPrefix, "screen"}, {Sign::TmuxSet}, DisplayForm::Symbols,
        SymbolColours::Indexed16, kNoTrueColour},
    {"GNU screen", {Sign::ScreenSet}, {Sign::TmuxSet}, DisplayForm::Symbols,
        SymbolColours::Indexed16, kNoTrueColour | kTermNotBelieved},
    {"GNU screen", {Sign::Screen256}, {Sign::TmuxSet}, DisplayForm::Auto,
        SymbolColours::Indexed256},
    // A dumb terminal (Emacs's shell, a serial line's log) takes no escape
    // sequence: the report as text, a line in place of the picture.
    {"dumb terminal", {Sign::TermIs, "dumb"}, {}, DisplayForm::None, SymbolColours::Indexed16,
        kNoQuery | kNoEscapes},
    // The Linux console answers the query as a VT102 and shows 16 colours in
    // its own way.
    {"Linux console", {Sign::TermIs, "linux"}, {}, DisplayForm::Symbols, SymbolColours::Console,
        kNoTrueColour | kLinuxConsole, 8, 16},
    // Kitty graphics.
    {"kitty", {Sign::TermIs, "xterm-kitty"}, {}, DisplayForm::Kitty},
    // A kitty window, but every terminal started from one (xterm, VTE,
    // alacritty) keeps the variable too: it vouches for true colour only
    // where TERM names no other terminal, and the form is left to the
    // replies, which name kitty.
    {"kitty", {Sign::KittyWindow}, {Sign::VteSet}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"kitty", {Sign::TermPrefix, "xterm-kitty"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"kitty", {Sign::VersionPart, "kitty"}, {}, DisplayForm::Kitty},
    {"kitty", {Sign::VersionPrefix, "kitty"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"ghostty", {Sign::TermProgramIs, "ghostty"}, {}, DisplayForm::Kitty},
    {"ghostty", {Sign::VersionPart, "ghostty"}, {}, DisplayForm::Kitty},
    {"ghostty", {Sign::VersionPrefix, "ghostty"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"ghostty", {Sign::TermPrefix, "xterm-ghostty"}, {}, DisplayForm::Auto,
        SymbolColours::TrueColour},
    // iTerm2 inline images.
    {"iTerm2", {Sign::TermProgramIs, "iTerm.app"}, {}, DisplayForm::Iterm},
    {"iTerm2", {Sign::LcTerminalIs, "iTerm2"}, {}, DisplayForm::Iterm},
    {"iTerm2", {Sign::VersionPart, "iTerm2"}, {}, DisplayForm::Iterm},
    {"iTerm2", {Sign::VersionPrefix, "iTerm2"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"WezTerm", {Sign::TermProgramIs, "WezTerm"}, {}, DisplayForm::Iterm},
    {"WezTerm", {Sign::VersionPart, "WezTerm"}, {}, DisplayForm::Iterm},
    {"WezTerm", {Sign::VersionPrefix, "WezTerm"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"WezTerm", {Sign::TermPrefix, "wezterm"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    // True colour by name; the form comes from what the replies say they draw.
    {"xterm", {Sign::VersionPrefix, "XTerm("}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"foot", {Sign::VersionPrefix, "foot"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"foot", {Sign::TermPrefix, "foot"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"mlterm", {Sign::VersionPrefix, "mlterm"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    // VTE (GNOME Terminal, xfce4-terminal, lxterminal) gives no pixels in
    // its window size, and GNU screen or mosh inside it pass no query on: its
    // cell with the usual Monospace font.
    {"VTE", {Sign::VersionPrefix, "VTE"}, {}, DisplayForm::Auto, SymbolColours::TrueColour, 0,
        10, 19},
    {"VTE", {Sign::VteSet}, {}, DisplayForm::Auto, SymbolColours::Indexed16, 0, 10, 19},
    // Terminals that tell no cell size, known by their device attributes.
    {"zutty", {Sign::AttributesAre, "64;1;9;15;21;22"}, {}, DisplayForm::Auto,
        SymbolColours::Indexed16, 0, 9, 18},
    // qterminal (qtermwidget) names itself nowhere in its environment
    // (TERM=xterm-256color, COLORTERM=truecolor, COLORFGBG=15;0) and
    // answers only the device attributes, as 1;2; its default font, the
    // system's monospace at 12 points, has cells of 10x24.
    {"qterminal", {Sign::AttributesAre, "1;2"}, {}, DisplayForm::Auto, SymbolColours::Indexed16,
        0, 10, 24},
    {"Konsole", {Sign::VersionPrefix, "Konsole"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"contour", {Sign::VersionPrefix, "contour"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"contour", {Sign::TermPrefix, "contour"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"Alacritty", {Sign::TermPrefix, "alacritty"}, {}, DisplayForm::Auto,
        SymbolColours::TrueColour},
    // Any terminal whose environment says how many colours it shows.
    {"direct colour", {Sign::TermSuffix, "-direct"}, {}, DisplayForm::Auto,
        SymbolColours::TrueColour},
    {"true colour", {Sign::ColorTermIs, "truecolor"}, {}, DisplayForm::Auto,
        SymbolColours::TrueColour},
    {"true colour", {Sign::ColorTermIs, "24bit"}, {}, DisplayForm::Auto, SymbolColours::TrueColour},
    {"256 colours", {Sign::TermPart, "256color"}, {}, DisplayForm::Auto, SymbolColours::Indexed256},
});
// clang-format on

// Whether the terminal shows the row's sign, and not its `unless`; version is
// the terminal's reply to the query, empty when it gave none.
// attributes: the device attributes' parameters as AttributesText gives them.
bool ShowsRow(const KnownTerminalRow& row, const TerminalEnvironment& env, std::string_view version,
              std::string_view attributes = {});

// The device attributes' parameters, ';' between, as the terminal sent them.
std::string AttributesText(const std::vector<int>& attributes);

// The form that `auto` picks: the first row that names one, else sixel when
// the replies say the terminal draws it, else symbols.
DisplayForm ChooseDisplayForm(const TerminalEnvironment& env, const TerminalReplies& replies);

// The form that the environment alone settles for `auto`, so that the query
// cannot change it: the first row that names one shows by the environment,
// and no row before it looks at the replies. Auto when it leaves it open.
DisplayForm FormByEnvironment(const TerminalEnvironment& env);

// The colours of the symbols: the most that a row vouches for (true colour
// not believed where a row has kNoTrueColour, TERM's rows not where one has
// kTermNotBelieved), else 16.
SymbolColours ChooseSymbolColours(const TerminalEnvironment& env, std::string_view version);

// Whether the environment forbids the terminal query (a row with kNoQuery).
bool QueryForbidden(const TerminalEnvironment& env);

// Whether the terminal is the Linux console (a row with kLinuxConsole), or
// takes no escape sequence (kNoEscapes).
bool LinuxConsole(const TerminalEnvironment& env);
bool EscapesForbidden(const TerminalEnvironment& env);

// The usual cell of the first row that the terminal shows and that has one;
// 0x0 when none.
std::pair<int, int> UsualCell(const TerminalEnvironment& env, const TerminalReplies& replies);

}  // namespace imglook
