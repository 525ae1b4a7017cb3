// The options: -h, --help and --version.
#include "run/terminal_run.h"

namespace imglook {
namespace {

TEST(Options, HelpAndVersion) {
    std::string help;
    // The --help run has to come before the -h run: it fills help, and in the other order -h would
    // be compared with an empty string.
    for (const auto& [arg, start] :
         {std::pair{"--help", "Usage: imglook FILE"}, std::pair{"-h", "Usage: imglook FILE"},
          std::pair{"--version", "imglook " IMGLOOK_VERSION}}) {
        PtyOptions o;
        o.args = {arg};
        o.stdoutToPipe = true;
        PtySession s(o);
        EXPECT_EQ(ExitCode(s.Wait()), 0);
        const std::string out = s.PipedOutput();
        // Only the beginning is checked, so the rest of the usage text can change freely.
        EXPECT_TRUE(out.starts_with(start)) << arg;
        // A string_view compares characters; arg is a const char*, and a bare == would compare
        // addresses.
        if (std::string_view(arg) == "--help") help = out;
        if (std::string_view(arg) == "-h") {
            EXPECT_EQ(out, help) << "-h is --help";
        }
    }
    // Text that cannot be written ends with status 1 and its line, as a run
    // does.
    const test::TempDir dir;
    for (const char* arg : {"--help", "-h", "--version"}) {
        PtyOptions full;
        full.args = {arg};
        // /dev/full can be opened but fails writes with ENOSPC, while the closed descriptor below
        // gives EBADF: the status is 1 both times, and the reason in parentheses tells them apart.
        full.stdoutPath = "/dev/full";
        full.stderrFile = dir.Join("full.txt");
        PtySession s(full);
        EXPECT_EQ(ExitCode(s.Wait()), 1) << arg << " >/dev/full";
        EXPECT_EQ(test::ReadText(dir.Join("full.txt")),
                  "imglook: cannot write to standard output (No space left on device)\n");
        PtyOptions closed;
        closed.args = {arg};
        closed.stdoutClosed = true;
        closed.stderrFile = dir.Join("closed.txt");
        PtySession t(closed);
        EXPECT_EQ(ExitCode(t.Wait()), 1) << arg << " >&-";
        EXPECT_EQ(test::ReadText(dir.Join("closed.txt")),
                  "imglook: cannot write to standard output (Bad file descriptor)\n");
    }
    // Any other tail is a file name.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--HELP"}, std::vector<std::string>{"--help", "x"},
          std::vector<std::string>{"-H"}, std::vector<std::string>{"-h", "x"},
          std::vector<std::string>{"-help"}}) {
        PtyOptions o;
        o.args = args;
        o.stdoutToPipe = true;
        PtySession s(o);
        // An unwritable --help ends with status 1 too, so the status alone would not show that the
        // argument was taken as a file name; the text checked next does.
        EXPECT_EQ(ExitCode(s.Wait()), 1) << args[0];
        EXPECT_NE(s.PipedOutput().find("File not found"), std::string::npos) << args[0];
    }
}

}  // namespace
}  // namespace imglook
