// --help, the manual page and the README tell the same settings and exit
// statuses as the program's own list, and the manual is well formed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/display_forms.h"
#include "platform/run.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The part of text from the heading on, up to the next heading of its kind.
std::string Section(const std::string& text, const std::string& heading, const std::string& next) {
    const size_t start = text.find(heading);
    if (start == std::string::npos) return "";
    const size_t end = text.find(next, start + heading.size());
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<std::string> Values(std::string_view values) {
    std::vector<std::string> out;
    size_t start = 0;
    while (!values.empty() && start <= values.size()) {
        const size_t bar = values.find('|', start);
        out.emplace_back(values.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return out;
}

TEST(Docs, HelpManualAndReadmeAgree) {
    const std::string manual = Slurp(IMGLOOK_SOURCE_DIR "/docs/imglook.1");
    const std::string readme = Slurp(IMGLOOK_SOURCE_DIR "/README.md");
    const std::string help = UsageText();
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(readme.empty());
    const std::string manualEnvironment = Section(manual, ".SH ENVIRONMENT", ".SH ");
    const std::string readmeEnvironment = Section(readme, "Environment:", "Exit status");
    for (const EnvironmentSetting& e : kEnvironmentSettings) {
        const std::string name(e.name);
        EXPECT_NE(help.find(name), std::string::npos) << name;
        EXPECT_NE(manualEnvironment.find(".B " + name), std::string::npos) << name;
        EXPECT_NE(readmeEnvironment.find("`" + name), std::string::npos) << name;
        for (const std::string& value : Values(e.values)) {
            EXPECT_NE(help.find(value), std::string::npos) << name << "=" << value;
            EXPECT_TRUE(std::regex_search(manualEnvironment, std::regex("\\.BR? " + value + "\\b")))
                << name << "=" << value;
            EXPECT_NE(readmeEnvironment.find("`" + value + "`"), std::string::npos)
                << name << "=" << value;
        }
    }
    const std::string manualStatus = Section(manual, ".SH EXIT STATUS", ".SH ");
    const std::string readmeStatus = Section(readme, "Exit status", "\n\n");
    for (const ExitStatusMeaning& s : kExitStatuses) {
        const std::string status = std::to_string(s.status);
        EXPECT_NE(help.find("  " + status + "  "), std::string::npos) << status;
        EXPECT_NE(manualStatus.find(".B " + status + "\n"), std::string::npos) << status;
        EXPECT_NE(readmeStatus.find(status), std::string::npos) << status;
    }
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
    const std::regex value("\\.BR? ([a-z]+)");
    for (auto m = std::sregex_iterator(item.begin(), item.end(), value);
         m != std::sregex_iterator(); ++m) {
        documented.insert((*m)[1]);
    }
    EXPECT_EQ(documented.size(), kDisplayForms.size());
    for (const std::string& name : documented) {
        const std::optional<DisplayForm> form = DisplayFormNamed(name);
        ASSERT_TRUE(form.has_value()) << name;
        EXPECT_EQ(FormRow(*form).name, name);
    }
    for (const char* unknown : {"Kitty", "symbol", "sixels", " none", "auto "}) {
        EXPECT_FALSE(DisplayFormNamed(unknown).has_value()) << unknown;
    }
    EXPECT_EQ(DisplayFormNamed(""), DisplayForm::Auto);
}

TEST(Docs, ManualRendersCleanly) {
    if (std::system("command -v groff >/dev/null && command -v lexgrog >/dev/null") != 0) {
        GTEST_SKIP() << "skipped: groff or lexgrog is not installed";
    }
    test::TempDir dir;
    const std::string manual = IMGLOOK_SOURCE_DIR "/docs/imglook.1";
    const std::string warnings = dir.Join("warnings");
    EXPECT_EQ(std::system(("groff -ww -z -man '" + manual + "' 2>'" + warnings + "'").c_str()), 0);
    EXPECT_EQ(Slurp(warnings), "") << "groff warns";
    EXPECT_EQ(std::system(("lexgrog '" + manual + "' >/dev/null").c_str()), 0) << "no NAME line";
}

TEST(Docs, InstallPutsTheProgramAndTheManualInPlace) {
    test::TempDir dir;
    const std::string command =
        "cmake --install '" IMGLOOK_BUILD_DIR "' --prefix '" + dir.path() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Join("bin/imglook")));
    EXPECT_TRUE(std::filesystem::exists(dir.Join("share/man/man1/imglook.1")));
}

}  // namespace
}  // namespace imglook
