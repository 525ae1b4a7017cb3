// --help, the manual page and the README tell the same settings and exit
// statuses as the program's own list, and the manual is well formed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "display/fit_display.h"
#include "display/layout_note.h"
#include "display/pixel_layout.h"
#include "pcx_writer.h"
#include "platform/machine/file_access.h"
#include "platform/run/settings.h"
#include "platform/screen/display_forms.h"
#include "support/temp_dir.h"
#include "support/text_count.h"

namespace imglook {
namespace {

// The file is read through the stream's buffer in one go, with nothing trimmed or converted. A
// file that cannot be opened gives "", just as an empty one does, so a test that goes on to search
// a document first has to make sure that it got some text.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The content of a gzip-compressed file, or "" when it cannot be read.
std::string Gunzip(const std::string& path) {
    // std::system hands back a status but no output, so gzip writes the plain text to a file in a
    // folder of its own. The result is read into a string before that folder's object goes out of
    // scope.
    test::TempDir dir;
    const std::string plain = dir.Join("plain");
    // The single quotes keep blanks in either path from splitting the command, so the paths
    // themselves must hold no single quote. Since a failure gives "", a comparison with the
    // expected text fails as well, without a check of its own.
    if (std::system(("gzip -dc '" + path + "' >'" + plain + "'").c_str()) != 0) return "";
    return Slurp(plain);
}

// The part of text from the heading on, up to the next heading of its kind.
std::string Section(const std::string& text, const std::string& heading, const std::string& next) {
    // The first occurrence counts, wherever in a line it stands, so a heading must be passed with
    // enough of its markup to be unique. The returned part begins with the heading itself.
    const size_t start = text.find(heading);
    if (start == std::string::npos) return "";
    // The search for the end starts behind the heading because a heading may begin with next: ".SH
    // ENVIRONMENT" begins with ".SH ", and a search from start would find that at once and give an
    // empty part. Without a further heading the part runs to the end of the text.
    const size_t end = text.find(next, start + heading.size());
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Splits a setting's values at the bars: "a|b" gives "a" and "b", a text without a bar gives
// itself, and "" gives an empty list rather than one empty value. Empty parts are kept, so "a|"
// gives "a" and "".
std::vector<std::string> Values(std::string_view values) {
    std::vector<std::string> out;
    size_t start = 0;
    while (!values.empty() && start <= values.size()) {
        const size_t bar = values.find('|', start);
        out.emplace_back(values.substr(start, bar == std::string_view::npos ? bar : bar - start));
        // This break ends the loop after the last value. The loop's condition alone would not,
        // since start is at most the size after any bar, even one at the very end.
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return out;
}

// Blanks and line ends as single blanks.
std::string Collapsed(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Tabs are not folded. A blank is added only behind another character, so leading ones
        // vanish, while a single one can stay at the end: " a \n b " becomes "a b ".
        if (c == ' ' || c == '\n') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Collapsed, letters in lower case.
std::string Flattened(std::string_view text) {
    std::string out = Collapsed(text);
    // tolower must not be given a negative value other than EOF, and where char is signed the
    // bytes of a non-ASCII character are negative, hence the cast to unsigned char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The settings are checked in one direction, from the program's list to the texts: a variable
// documented but absent from the list goes unnoticed here. For the exit statuses the manual's and
// the README's items are counted too, so an extra one fails.
TEST(Docs, HelpManualAndReadmeAgree) {
    const std::string manual = Slurp(IMGLOOK_SOURCE_DIR "/docs/imglook.1");
    const std::string readme = Slurp(IMGLOOK_SOURCE_DIR "/README.md");
    const std::string help = UsageText();
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(readme.empty());
    // The manual's part ends at the next .SH. The README has no such mark here, so its part ends
    // at the words that open the exit statuses, and the order of the two in the README matters.
    const std::string manualEnvironment = Section(manual, ".SH ENVIRONMENT", ".SH ");
    const std::string readmeEnvironment = Section(readme, "Environment:", "Exit status");
    for (const EnvironmentSetting& e : kEnvironmentSettings) {
        const std::string name(e.name);
        EXPECT_NE(help.find(name), std::string::npos) << name;
        EXPECT_NE(manualEnvironment.find(".B " + name), std::string::npos) << name;
        // There is no closing backquote in the search, so that the README may write the name alone
        // or with "=" and a value behind it.
        EXPECT_NE(readmeEnvironment.find("`" + name), std::string::npos) << name;
        for (const std::string& value : Values(e.values)) {
            EXPECT_NE(help.find(value), std::string::npos) << name << "=" << value;
            // Both .B and .BR set a value in bold. The \b keeps a value from matching the start of
            // a longer word: "fit" is not found in ".B fitting". The value is put into the pattern
            // as it is, so it must hold no character with a meaning in a regular expression.
            EXPECT_TRUE(std::regex_search(manualEnvironment, std::regex("\\.BR? " + value + "\\b")))
                << name << "=" << value;
            EXPECT_NE(readmeEnvironment.find("`" + value + "`"), std::string::npos)
                << name << "=" << value;
        }
    }
    // The variables beside the program's own that change what a run sends:
    // a dumb terminal, the Linux console and the colours vouched for.
    for (const char* name : {"TERM", "COLORTERM"}) {
        // The manual must give the name a .B line to itself, which is why the line end is part of
        // the search. The README may show the name alone in backquotes or begin an assignment with
        // it.
        EXPECT_NE(manualEnvironment.find(std::string(".B ") + name + "\n"), std::string::npos)
            << name;
        EXPECT_TRUE(readmeEnvironment.find(std::string("`") + name + "`") != std::string::npos ||
                    readmeEnvironment.find(std::string("`") + name + "=") != std::string::npos)
            << name;
    }
    for (const char* term : {"dumb", "linux"}) {
        EXPECT_NE(manualEnvironment.find(std::string(".B ") + term + "\n"), std::string::npos)
            << term;
        EXPECT_NE(readmeEnvironment.find(std::string("`TERM=") + term + "`"), std::string::npos)
            << term;
    }
    // The exit statuses in the words of the one list, and no others.
    const std::string helpStatus = Flattened(Section(help, "Exit status:", "\n\n"));
    // The manual's and the README's parts keep their line ends, because the items are counted by
    // them further down. They are flattened for each comparison of wording instead.
    const std::string manualStatus = Section(manual, ".SH EXIT STATUS", ".SH ");
    const std::string readmeStatus = Section(readme, "Exit status", "\n\n");
    for (const ExitStatusMeaning& s : kExitStatuses) {
        const std::string status = std::to_string(s.status), meaning = Flattened(s.meaning);
        EXPECT_NE(helpStatus.find(status + " " + meaning), std::string::npos) << status;
        // Flattening also lowers the macro's own letter and joins the lines, so ".B 2" with its
        // meaning on the next line is searched as ".b 2 " and the meaning, however the text is
        // wrapped.
        EXPECT_NE(Flattened(manualStatus).find(".b " + status + " " + meaning), std::string::npos)
            << status;
        EXPECT_NE(Flattened(readmeStatus).find("- `" + status + "`: " + meaning), std::string::npos)
            << status;
    }
    // Each status was found above, so a larger count means an item for a status that the program
    // does not list.
    EXPECT_EQ(test::CountOf(manualStatus, ".TP\n"), kExitStatuses.size()) << manualStatus;
    // The options, what a run waits for, and the manual in a checkout.
    EXPECT_NE(help.find("  -h, --help "), std::string::npos);
    EXPECT_NE(Section(manual, ".SH SYNOPSIS", ".SH ").find(".B \\-h\n"), std::string::npos);
    // Flattened, a phrase is found even where the help text breaks a line inside it.
    const std::string flatHelp = Flattened(help);
    for (const char* said :
         {"takes one file", "waits for two keys", "standard input that ends", "before the picture",
          "see imglook(1), or in the source man -l "
          "docs/imglook.1"}) {
        EXPECT_NE(flatHelp.find(said), std::string::npos) << said;
    }
    EXPECT_EQ(test::CountOf(readmeStatus, "\n- `"), kExitStatuses.size()) << readmeStatus;
    // The version macro is a string literal that the compiler joins with its neighbours. The
    // quotes around the whole make the match exact: a manual for 1.1.0 does not pass for version
    // 1.1.
    EXPECT_NE(manual.find("\"imglook " IMGLOOK_VERSION "\""), std::string::npos)
        << "the manual names the project's version";
}

// Every form name that the manual documents for IMGLOOK_DISPLAY is one that
// the program takes, and names that form; there is one name per form.
TEST(Docs, DocumentedFormNamesAreTheProgramsNames) {
    const std::string manual = Slurp(IMGLOOK_SOURCE_DIR "/docs/imglook.1");
    const std::string item = Section(manual, ".B IMGLOOK_DISPLAY\n", ".TP");
    ASSERT_FALSE(item.empty());
    std::set<std::string> documented;
    // Lower-case letters alone are captured, so the item's own ".B IMGLOOK_DISPLAY" line does not
    // count as a form name.
    const std::regex value("\\.BR? ([a-z]+)");
    for (auto m = std::sregex_iterator(item.begin(), item.end(), value);
         m != std::sregex_iterator(); ++m) {
        documented.insert((*m)[1]);
    }
    // The set holds each name once. With as many names as forms, and each name below leading to a
    // row that bears it, no form can be left out of the manual.
    EXPECT_EQ(documented.size(), kDisplayForms.size());
    for (const std::string& name : documented) {
        const std::optional<DisplayForm> form = DisplayFormNamed(name);
        // An assertion rather than an expectation, since the next line dereferences form, which
        // must not be done when it is empty.
        ASSERT_TRUE(form.has_value()) << name;
        EXPECT_EQ(FormRow(*form).name, name);
    }
    // Names match exactly: another case, a part of a name, a longer one and a blank before or
    // after are all refused.
    for (const char* unknown : {"Kitty", "symbol", "sixels", " none", "auto "}) {
        EXPECT_FALSE(DisplayFormNamed(unknown).has_value()) << unknown;
    }
    // The empty name is not an unknown one; it stands for the automatic choice.
    EXPECT_EQ(DisplayFormNamed(""), DisplayForm::Auto);
}

TEST(Docs, ReadmeTroubleshootsTheCommonSnags) {
    const std::string readme = Slurp(IMGLOOK_SOURCE_DIR "/README.md");
    const std::string troubleshooting = Section(readme, "## Troubleshooting", "\n## ");
    ASSERT_FALSE(troubleshooting.empty());
    // Every character that a name may not hold, and the colon.
    for (const char c : std::string(kRefusedNameCharacters) + ":") {
        // Builds the character as the README's table shows it: a colon as a colon in backquotes, a
        // bar with a backslash before it inside them.
        std::string shown = "`";
        if (c == '|') shown += '\\';  // a bar in a table cell is escaped
        shown += c;
        shown += '`';
        EXPECT_NE(troubleshooting.find(shown), std::string::npos) << c;
    }
    // The entry for IMGLOOK_MODE=fit has no closing backquote, so the README may go on with a
    // whole command there.
    for (const std::string_view snag :
         {"`Bad file name or number`", "`imglook -v`", "`imglook *.pcx`", "ln -s",
          "`IMGLOOK_MODE=fit", "printf ab"}) {
        EXPECT_NE(troubleshooting.find(snag), std::string::npos) << snag;
    }
    const std::string recipes = Section(readme, "## Recipes", "\n## ");
    for (const std::string_view recipe :
         {"</dev/null | tr -d '\\r' > \"$f.txt\"", "COLORTERM=truecolor",
          "IMGLOOK_SNAPSHOT=\"${f%.*}.png\""}) {
        EXPECT_NE(recipes.find(recipe), std::string::npos) << recipe;
    }
}

// How the docs name a layout: "1 bit in 4 planes", "8 bits in 1 plane".
std::string LayoutName(const PixelLayoutRow& row) {
    return std::to_string(row.bitsPerPixel) + (row.bitsPerPixel == 1 ? " bit in " : " bits in ") +
           std::to_string(row.planes) + (row.planes == 1 ? " plane" : " planes");
}

// The sizes of the modes that fit shows a layout in, as "640x480", from
// pictures of one pixel, of each mode's size and larger than all.
std::set<std::string> FitSizes(const PixelLayoutRow& row, std::string_view times) {
    // Many of the pictures lead to the same mode, and the set keeps each size once, which lets it
    // be compared with the sizes found in a document.
    std::set<std::string> sizes;
    // One pixel and 4000x4000 are the two extremes. The sizes of the modes themselves, added next,
    // are the pictures that just fill a mode.
    std::vector<std::pair<int, int>> pictures{{1, 1}, {4000, 4000}};
    for (const VideoModeFacts& m : kVideoModes) pictures.emplace_back(m.width, m.height);
    for (const auto& [width, height] : pictures) {
        PcxHeader h = StandardHeader(480);
        h.bitsPerPixel = static_cast<uint8_t>(row.bitsPerPixel);
        h.colorPlanes = static_cast<uint8_t>(row.planes);
        // xMax and yMax are the last column and row, so a width of 640 gives 639. Taking at least
        // 1 keeps a mode row with a width or height of 0 from giving -1.
        h.xMax = static_cast<int16_t>(std::max(width, 1) - 1);
        h.yMax = static_cast<int16_t>(std::max(height, 1) - 1);
        const VideoModeFacts& m = ModeFacts(FitMode(h, row.layout));
        sizes.insert(std::to_string(m.width) + std::string(times) + std::to_string(m.height));
    }
    return sizes;
}

// Finds every size in the text, written with times between the numbers. Here times is part of a
// regular expression, so special characters in it must be escaped, while FitSizes puts its own
// times into the text as it is.
std::set<std::string> SizesIn(const std::string& text, const std::string& times) {
    std::set<std::string> sizes;
    const std::regex size("[0-9]+" + times + "[0-9]+");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), size); m != std::sregex_iterator();
         ++m) {
        sizes.insert(m->str());
    }
    return sizes;
}

// The documents' words for a layout's colours. Whatever is neither direct colour nor 256 colours
// is called 16 colours, so a layout with another number would need a case of its own.
std::string ColoursOf(const PixelLayoutRow& row) {
    return row.colours == kDirectColours ? "direct colour"
           : row.colours == 256          ? "256 colours"
                                         : "16 colours";
}

// The README's and the manual's "Which files show as what" name every
// layout the program decodes, each with the modes fit shows it in and what a
// default run makes of it; their note is the program's.
TEST(Docs, WhichFilesShowAsWhatIsTheProgramsTable) {
    const std::string readme = Slurp(IMGLOOK_SOURCE_DIR "/README.md");
    const std::string manual = Slurp(IMGLOOK_SOURCE_DIR "/docs/imglook.1");
    const std::string readmeTable = Section(readme, "## Which files show as what", "\n## ");
    const std::string manualTable = Section(manual, ".SH WHICH FILES SHOW AS WHAT", ".SH ");
    ASSERT_FALSE(readmeTable.empty());
    ASSERT_FALSE(manualTable.empty());
    // Lines that begin with a bar and a blank are counted, and 1 is taken off for the table's
    // heading. What remains must be a row for each layout and one more for everything else.
    EXPECT_EQ(test::CountOf(readmeTable, "\n| ") - 1, kPixelLayouts.size() + 1)
        << "a row a layout, and the rest";
    for (const PixelLayoutRow& row : kPixelLayouts) {
        const std::string name = LayoutName(row);
        SCOPED_TRACE(name);
        // The heading passed here begins with the line end before the row, and the search for the
        // next line end starts behind it, so the part is exactly one row of the table.
        const std::string line = Section(readmeTable, "\n| " + name + " |", "\n");
        ASSERT_FALSE(line.empty());
        // The last bar with a blank on both sides opens the last cell. A bar that closes the row
        // has no blank after it and is not taken.
        const std::string fitCell = line.substr(line.rfind(" | "));
        EXPECT_EQ(SizesIn(fitCell, "x"), FitSizes(row, "x"));
        EXPECT_NE(fitCell.find(ColoursOf(row)), std::string::npos);
        const std::string item = Section(manualTable, ".B " + name + "\n", ".TP");
        ASSERT_FALSE(item.empty());
        // The manual writes the multiplication sign as \(mu. SizesIn needs its backslash and
        // bracket escaped for the pattern, FitSizes needs the plain characters, and both then give
        // sizes such as 640\(mu480.
        EXPECT_EQ(SizesIn(item, "\\\\\\(mu"), FitSizes(row, "\\(mu"));
        EXPECT_NE(Flattened(item).find(ColoursOf(row)), std::string::npos);
        // A default run shows the picture of 1 bit in 4 planes alone.
        PcxHeader h = StandardHeader(480);
        h.bitsPerPixel = static_cast<uint8_t>(row.bitsPerPixel);
        h.colorPlanes = static_cast<uint8_t>(row.planes);
        // An empty note means that a run in the header's mode has nothing to explain. The
        // documents must promise the picture for exactly these layouts, so both a missing and a
        // wrong promise fail.
        const bool shown = LayoutNote(h, ModeChoice::Header).empty();
        EXPECT_EQ(line.find("| the picture") != std::string::npos, shown);
        EXPECT_EQ(item.find("; the picture") != std::string::npos, shown);
    }
    PcxHeader rose = StandardHeader(350);
    rose.bitsPerPixel = 8;
    rose.colorPlanes = 1;
    // The flattened search ignores case, so it settles the note's wording but not how the file's
    // name is written. The loop below, with Collapsed, checks the name's case.
    const std::string note =
        Flattened("imglook: note: ROSE.PCX " + LayoutNote(rose, ModeChoice::Header));
    EXPECT_NE(Flattened(readmeTable).find(note), std::string::npos) << note;
    EXPECT_NE(Flattened(manualTable).find(note), std::string::npos) << note;
    // The note names the file as given, as for `imglook rose.pcx`.
    for (const std::string& table : {readmeTable, manualTable}) {
        EXPECT_NE(Collapsed(table).find("imglook: note: rose.pcx holds"), std::string::npos)
            << "the note's example names the file as given";
    }
    for (const std::string& text : {Flattened(readmeTable), Flattened(manualTable)}) {
        for (const char* recipe : {"ppmtopcx", "-planes=4", "gimp", "imagemagick"}) {
            EXPECT_NE(text.find(recipe), std::string::npos) << recipe;
        }
        EXPECT_NE(text.find("limited to the ega's 64 colours"), std::string::npos);
    }
}

// The check goes from the folder to the document: a new source file must be described, but a name
// in the document whose file is gone is not noticed.
TEST(Docs, DesignNamesEverySourceFile) {
    // DESIGN.md's "What each folder and file owns" names each module of src/
    // (a .h and .cpp pair, or a header alone) by its name in backquotes.
    const std::string design = Section(Slurp(IMGLOOK_SOURCE_DIR "/docs/DESIGN.md"),
                                       "## What each folder and file owns", "\n## ");
    ASSERT_NE(design, "");
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(IMGLOOK_SOURCE_DIR "/src")) {
        const std::filesystem::path& path = entry.path();
        // The iterator also yields folders, which are not modules, and main.cpp needs no entry.
        if (!entry.is_regular_file() || path.filename() == "main.cpp") continue;
        // Without the extension a .h and .cpp pair asks for the same name. For
        // platform/run/settings.h the document may say `settings`, `settings.h` or a path that
        // ends in /settings`.
        const std::string stem = path.stem().string();
        const bool named = design.find("`" + stem + "`") != std::string::npos ||
                           design.find("`" + stem + ".h`") != std::string::npos ||
                           design.find("/" + stem + "`") != std::string::npos;
        EXPECT_TRUE(named) << path.string();
    }
}

TEST(Docs, ManualRendersCleanly) {
    // The formatters are not needed to build the program, so a machine without either of them
    // skips the test instead of failing it.
    if (std::system("command -v groff >/dev/null && command -v lexgrog >/dev/null") != 0) {
        GTEST_SKIP() << "skipped: groff or lexgrog is not installed";
    }
    test::TempDir dir;
    const std::string manual = IMGLOOK_SOURCE_DIR "/docs/imglook.1";
    const std::string warnings = dir.Join("warnings");
    // -ww turns on all warnings and -z drops the formatted pages. A warning need not change
    // groff's exit status, so its messages go to a file that must stay empty.
    EXPECT_EQ(std::system(("groff -ww -z -man '" + manual + "' 2>'" + warnings + "'").c_str()), 0);
    EXPECT_EQ(Slurp(warnings), "") << "groff warns";
    EXPECT_EQ(std::system(("lexgrog '" + manual + "' >/dev/null").c_str()), 0) << "no NAME line";
}

// Installs from the finished build tree into a temporary folder, so nothing on the system is
// touched, but the build has to be complete before this test runs.
TEST(Docs, InstallPutsTheProgramTheManualAndThePackageFilesInPlace) {
    test::TempDir dir;
    const std::string command =
        "cmake --install '" IMGLOOK_BUILD_DIR "' --prefix '" + dir.path() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Join("bin/imglook")));
    for (const char* file : {"share/man/man1/imglook.1.gz", "share/doc/imglook/changelog.gz",
                             "share/doc/imglook/copyright"}) {
        EXPECT_TRUE(std::filesystem::exists(dir.Join(file))) << file;
    }
    // A pipeline's status is that of its last command, so cmp decides. An archive that gzip cannot
    // read gives cmp other bytes than the source's manual and fails too.
    const std::string sameManual = "gzip -dc '" + dir.Join("share/man/man1/imglook.1.gz") +
                                   "' | cmp -s - '" IMGLOOK_SOURCE_DIR "/docs/imglook.1'";
    EXPECT_EQ(std::system(sameManual.c_str()), 0) << "the installed manual is not the source's";
    EXPECT_TRUE(Gunzip(dir.Join("share/doc/imglook/changelog.gz"))
                    .starts_with("imglook (" IMGLOOK_VERSION ") "))
        << "the Debian changelog's newest entry is the project's version";
}

// The years and the holder are taken from LICENSE and looked for in the other texts, so a change
// there has to be carried through to all of them.
TEST(Docs, LicenceIsNamedInTheReadmeTheManualAndTheCopyrightFile) {
    const std::string licence = Slurp(IMGLOOK_SOURCE_DIR "/LICENSE");
    ASSERT_TRUE(licence.starts_with("MIT License\n")) << "LICENSE holds the MIT licence";
    const std::string notice = "\nCopyright (c) ";
    const size_t start = licence.find(notice);
    ASSERT_NE(start, std::string::npos) << "LICENSE names the copyright holder";
    const size_t from = start + notice.size();
    const std::string holder = licence.substr(from, licence.find('\n', from) - from);
    // Guards the comparisons below against an empty or odd holder: a year or a range of years, a
    // blank and a name.
    ASSERT_TRUE(std::regex_match(holder, std::regex("\\d{4}(-\\d{4})? .+"))) << holder;

    const std::string readme =
        Section(Slurp(IMGLOOK_SOURCE_DIR "/README.md"), "## Licence", "\n## ");
    EXPECT_NE(readme.find("MIT licence"), std::string::npos);
    EXPECT_NE(readme.find("(LICENSE)"), std::string::npos);
    EXPECT_NE(readme.find("Copyright (c) " + holder), std::string::npos);

    const std::string manual = Slurp(IMGLOOK_SOURCE_DIR "/docs/imglook.1");
    EXPECT_NE(manual.find(".SH AUTHORS"), std::string::npos);
    const std::string manualCopyright = Section(manual, ".SH COPYRIGHT", ".SH ");
    EXPECT_NE(manualCopyright.find("Copyright \\(co " + holder), std::string::npos);
    EXPECT_NE(manualCopyright.find("MIT licence"), std::string::npos);
    EXPECT_NE(manualCopyright.find("LICENSE"), std::string::npos);

    // The copyright file holds the licence's own text, each line indented.
    const std::string copyright = Slurp(IMGLOOK_BUILD_DIR "/package/copyright");
    EXPECT_NE(copyright.find("\nCopyright: " + holder + "\n"), std::string::npos);
    EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos);
    std::istringstream lines(licence.substr(licence.find("Permission is hereby granted")));
    for (std::string line; std::getline(lines, line);) {
        // Each line is looked for by itself, with one blank before it. An empty line is written as
        // " .", since a truly empty one would end the paragraph in Debian's format. The order of
        // the lines is not checked.
        EXPECT_NE(copyright.find("\n " + (line.empty() ? "." : line) + "\n"), std::string::npos)
            << line;
    }
}

// scripts/debian-files on a made-up source: one Debian changelog entry per
// version of CHANGELOG.md, newest first, dated with the right weekday, and
// the refusals that stop the build.
TEST(Docs, DebianChangelogIsMadeFromTheChangelogOfEachVersion) {
    // The unreleased part stands before the versions in every case. Its item must not reach the
    // Debian changelog, and with nothing else in the file there is no version at all.
    const std::string head =
        "# Changelog\n\nSome words.\n\n## [Unreleased]\n\n### Added\n\n- Soon.\n\n";
    // The dates test the weekday's calculation at a leap day and at the start of 2000, and the
    // first item runs over two lines to test the continuation's indent.
    const std::string good = head +
                             "## [1.1.0] - 2024-02-29\n\n### Added\n\n- A `flag`, with an item"
                             " that goes on\n  to a second line.\n\n### Fixed\n\n- A fault.\n\n"
                             "## [1.0.0] - 2000-01-01\n\n### Added\n\n- The first thing.\n";
    struct Case {
        const char* what;
        std::string changelog;
        const char* version;
        const char* result;  // the Debian changelog, or what the refusal says
    };
    const Case cases[] = {
        {"two versions", good, "1.1.0",
         "imglook (1.1.0) unstable; urgency=medium\n\n"
         "  * Added:\n    - A flag, with an item that goes on\n      to a second line.\n"
         "  * Fixed:\n    - A fault.\n\n"
         " -- M <m@x.invalid>  Thu, 29 Feb 2024 00:00:00 +0000\n\n"
         "imglook (1.0.0) unstable; urgency=medium\n\n"
         "  * Added:\n    - The first thing.\n\n"
         " -- M <m@x.invalid>  Sat, 01 Jan 2000 00:00:00 +0000\n"},
        {"an older version", good, "1.2.0", "the newest version is 1.1.0, the project is 1.2.0"},
        {"no version", head, "1.0.0", "has no version 1.0.0"},
        {"no date", head + "## [1.0.0]\n\n- A thing.\n", "1.0.0", "a version heading is"},
        {"no change", head + "## [1.0.0] - 2026-12-22\n\n## [0.9.0] - 2026-12-01\n\n- A.\n",
         "1.0.0", "version 1.0.0 lists no change"},
        {"a long line", head + "## [1.0.0] - 2026-12-22\n\n- " + std::string(75, 'x') + "\n",
         "1.0.0", "line too long"},
        {"loose text", head + "## [1.0.0] - 2026-12-22\n\nA thing.\n", "1.0.0",
         "not a heading, item or continuation"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that the check for a missing changelog.gz cannot meet one
        // that an earlier case left.
        test::TempDir dir;
        std::filesystem::create_directory(dir.Join("docs"));
        dir.Write("CHANGELOG.md", c.changelog);
        dir.Write("LICENSE",
                  "MIT License\n\nCopyright (c) 2026 someone\n\nPermission is granted.\n\nNo "
                  "warranty.\n");
        dir.Write("docs/imglook.1", ".TH IMGLOOK 1\n");
        const std::string out = dir.Join("out");
        // The script gets the source folder, the output folder, the version and the maintainer.
        // The output folder is not made here, so the script has to do it.
        const std::string command = "'" IMGLOOK_SOURCE_DIR "/scripts/debian-files' '" + dir.path() +
                                    "' '" + out + "' " + c.version + " 'M <m@x.invalid>' 2>'" +
                                    dir.Join("errors") + "'";
        const int status = std::system(command.c_str());
        const std::string errors = Slurp(dir.Join("errors"));
        // The expected text tells the kinds of case apart: a Debian changelog begins with "imglook
        // (", and anything else is part of a refusal's message.
        if (std::string_view(c.result).starts_with("imglook (")) {
            ASSERT_EQ(status, 0) << c.what << ": " << errors;
            EXPECT_EQ(Gunzip(out + "/changelog.gz"), c.result) << c.what;
            EXPECT_EQ(Slurp(out + "/copyright"),
                      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                      "Upstream-Name: imglook\n\nFiles: *\nCopyright: 2026 someone\n"
                      "Comment: The MIT licence, as in the file LICENSE of the source.\n"
                      "License: Expat\n Permission is granted.\n .\n No warranty.\n");
            EXPECT_EQ(Gunzip(out + "/imglook.1.gz"), ".TH IMGLOOK 1\n");
        } else {
            EXPECT_NE(status, 0) << c.what;
            EXPECT_NE(errors.find(c.result), std::string::npos) << c.what << ": " << errors;
            // A refusal must come before the changelog is written, so that a stopped build leaves
            // none behind.
            EXPECT_FALSE(std::filesystem::exists(out + "/changelog.gz")) << c.what;
        }
    }
}

}  // namespace
}  // namespace imglook
