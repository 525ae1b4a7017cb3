/*
 * Checks the exchange with the terminal from the question to the decision. TerminalQuery builds
 * the bytes to send; TakeReplies sorts what comes back into a TerminalReplies and the user's keys,
 * across as many reads as it takes; ChooseDisplayForm, ChooseSymbolColours and RepliedCellSize
 * then draw their conclusions. The caller owns the state between reads: the same partial, replies
 * and keys have to be passed to each call until it returns true.
 */
#include "platform/screen/terminal_form.h"

#include <gtest/gtest.h>

namespace imglook {
namespace {

TEST(TerminalForm, ChoiceFromEnvironmentAndReplies) {
    struct Case {
        const char* what;
        TerminalEnvironment env;
        std::string replies;
        DisplayForm form;
    };
    // Two xterms tell the same version and differ in their attributes: 63;1;2;4;... contains 4 and
    // gives sixel, 64;1;2;6;... does not and gives symbols. The version names the program, not
    // what it was started with.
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
    };
    for (const Case& c : cases) {
        TerminalReplies replies;
        std::string partial;
        std::vector<uint8_t> keys;
        // The result is not checked, because some cases have no reply at all and it is the
        // attributes, CSI ? ... c, that make it true.
        TakeReplies(partial, c.replies, replies, keys);
        EXPECT_EQ(ChooseDisplayForm(c.env, replies), c.form) << c.what;
        EXPECT_TRUE(keys.empty()) << c.what;
    }
}

// Cuts the input inside two replies, as reads from a terminal may. False means that the attributes
// have not come yet and more is to be read.
TEST(TerminalForm, RepliesAreTakenOutAndKeysKeptInOrder) {
    TerminalReplies replies;
    std::string partial;
    std::vector<uint8_t> keys;
    EXPECT_FALSE(TakeReplies(partial, "a\x1bP>|foot(1.1", replies, keys));
    // The rest of the version arrives here, so "foot(1.1" and "3)" join to foot(1.13). ESC [ A,
    // the up arrow, looks like the start of a reply but is a key and has to pass whole. The
    // attributes break off after 62 and wait in partial for ";4c".
    EXPECT_FALSE(
        TakeReplies(partial, "3)\x1b\\b\x1b[A\x1b[6;20;10t\x1b[?1;0;16S\x1b[?62", replies, keys));
    EXPECT_TRUE(TakeReplies(partial, ";4cz", replies, keys));
    EXPECT_EQ(std::string(keys.begin(), keys.end()), "ab\x1b[Az");
    EXPECT_EQ(replies.version, "foot(1.13)");
    EXPECT_EQ(replies.sixelRegisters, 16);
    // The reply was 6;20;10, height before width.
    EXPECT_EQ(replies.cellWidth, 10);
    EXPECT_EQ(replies.cellHeight, 20);
    // The parentheses keep the macro from taking the comma in the braces as one between its own
    // arguments.
    EXPECT_EQ(replies.attributes, (std::vector<int>{62, 4}));
    EXPECT_TRUE(partial.empty());
}

// Each case gives one reason for its colours: COLORTERM, the version, or TERM by its name or its
// -256color ending. Inside tmux TERM=screen is worth 256 colours, inside GNU screen 16.
TEST(TerminalForm, SymbolColoursFromWhatTheTerminalSays) {
    struct Case {
        TerminalEnvironment env;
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
             Case{{"linux", "", "", "", false}, "", SymbolColours::Indexed16},
             Case{{"tmux-256color", "tmux", "", "", true}, "", SymbolColours::Indexed256},
             Case{{"screen", "tmux", "", "", true}, "", SymbolColours::Indexed256},
             Case{{"screen", "tmux", "", "truecolor", true}, "", SymbolColours::TrueColour},
             // GNU screen knows no true colour, whatever the terminal outside says.
             Case{{"screen", "", "", "truecolor", false}, "", SymbolColours::Indexed16},
             Case{{"screen.xterm-256color", "", "", "", false}, "", SymbolColours::Indexed256},
         }) {
        EXPECT_EQ(ChooseSymbolColours(c.env, c.version), c.colours)
            << c.env.term << " " << c.env.colorTerm << " " << c.version;
    }
}

// CSI c stands last in both. Terminals answer in order and nearly all of them know this question,
// so its reply shows that no answer to the earlier ones is still to come, and one that ignores
// those need not be waited for.
TEST(TerminalForm, QueryAsksForCellSizeOnlyWhenNeeded) {
    EXPECT_EQ(TerminalQuery(false), "\x1b[>q\x1b[?1;1;0S\x1b[?2;1;0S\x1b[?2;4;0S\x1b[c");
    // The three added questions ask for the cell in pixels, the window in pixels and the window in
    // cells; the last two serve terminals that do not answer the first.
    EXPECT_EQ(TerminalQuery(true),
              "\x1b[>q\x1b[?1;1;0S\x1b[?2;1;0S\x1b[?2;4;0S\x1b[16t\x1b[14t\x1b[18t\x1b[c");
}

TEST(TerminalForm, SizesFromTheReplies) {
    struct Case {
        const char* what;
        std::string replies;
        int maxWidth, maxHeight, cellWidth, cellHeight;
    };
    // Zeros stand for sizes that were not told or were refused. From window replies the cell is a
    // quotient: 800 / 80 = 10 wide and 456 / 24 = 19 high. A direct answer goes first, so 8x16
    // stands against that 10x19, but an absurd 2000x2000 gives way to it. The huge window would
    // make cells of 65535 / 80 = 819 pixels and is refused, and a window of 0 by 0 cells must not
    // be divided by.
    for (const Case& c : {
             Case{"xterm: the current and the largest graphic",
                  "\x1b[?2;0;1000;780S\x1b[?2;0;1000;1000S\x1b[?63;4c", 1000, 1000, 0, 0},
             Case{"cell size", "\x1b[6;19;10t\x1b[?62c", 0, 0, 10, 19},
             Case{"VTE: window pixels over cells", "\x1b[4;456;800t\x1b[8;24;80t\x1b[?65;1c", 0, 0,
                  10, 19},
             Case{"CSI 16 t before the window's",
                  "\x1b[6;16;8t\x1b[4;456;800t\x1b[8;24;80t\x1b[?62c", 0, 0, 8, 16},
             Case{"an absurd cell size is refused", "\x1b[6;2000;2000t\x1b[?62c", 0, 0, 0, 0},
             Case{"an absurd one, then a sound window",
                  "\x1b[6;2000;2000t\x1b[4;456;800t\x1b[8;24;80t\x1b[?62c", 0, 0, 10, 19},
             Case{"a window of no cells", "\x1b[4;456;800t\x1b[8;0;0t\x1b[?62c", 0, 0, 0, 0},
             Case{"a huge window", "\x1b[4;65535;65535t\x1b[8;24;80t\x1b[?62c", 0, 0, 0, 0},
         }) {
        TerminalReplies replies;
        std::string partial;
        std::vector<uint8_t> keys;
        // Every case ends in the attributes, so one call has to finish the exchange.
        EXPECT_TRUE(TakeReplies(partial, c.replies, replies, keys)) << c.what;
        EXPECT_TRUE(keys.empty()) << c.what;
        EXPECT_EQ(replies.maxGraphicWidth, c.maxWidth) << c.what;
        EXPECT_EQ(replies.maxGraphicHeight, c.maxHeight) << c.what;
        EXPECT_EQ(RepliedCellSize(replies), std::pair(c.cellWidth, c.cellHeight)) << c.what;
    }
}

}  // namespace
}  // namespace imglook
