// The picture in a real terminal: xterm emulating a VT340 (sixel) under Xvfb,
// read back from a screenshot. Runs where Xvfb, xterm, xdotool, xwd and
// ImageMagick are installed (CI installs them) and is skipped elsewhere.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "pcx_writer.h"
#include "support/png_file.h"
#include "support/temp_dir.h"
#include "support/waiting.h"

namespace imglook {
namespace {

using test::Sleep;
using test::WaitForFile;

using test::RgbImage;

constexpr char kConvert[] = "/usr/bin/convert";  // ImageMagick's

// The name goes into the shell command unquoted, so it must be a plain word.
bool Installed(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns the child's pid, or -1 when fork fails, which Stop ignores. A program that cannot be
// executed shows only as a child that exits with 127.
pid_t Start(const std::vector<std::string>& argv, const std::string& display) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        // These two variables would otherwise pass from the developer's shell through xterm to the
        // program under test.
        unsetenv("TMUX");
        unsetenv("IMGLOOK_DISPLAY");
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // _exit skips the exit handlers and the buffered output that the child inherited from the
        // test process.
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    // To kill, 0 means the caller's own process group and -1 every process it may signal, so
    // neither may get through.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// The shell reports the status of the last command of the pipeline, so it is convert's failure
// that gives the empty image.
RgbImage Screenshot(const std::string& display, const std::string& path) {
    const std::string command =
        "xwd -root -silent -display " + display + " | " + kConvert + " xwd:- png:'" + path + "'";
    if (std::system(command.c_str()) != 0) return {};
    return test::ReadPng(path);
}

const uint8_t* Pixel(const RgbImage& image, int x, int y) {
    return &image.rgb[static_cast<size_t>((y * image.width + x) * 3)];
}

bool Black(const uint8_t* p) {
    return p[0] < 8 && p[1] < 8 && p[2] < 8;
}

// The edges are inclusive. They start inverted, so that the first pixel found replaces all four;
// when none is found, right and bottom stay -1.
struct Bounds {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Bounds NonBlack(const RgbImage& image) {
    Bounds b;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (Black(Pixel(image, x, y))) continue;
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            b.right = std::max(b.right, x);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

TEST(RealTerminal, XtermShowsTheTestCardThenABlankScreen) {
    for (const char* tool : {"Xvfb", "xterm", "xdotool", "xwd"}) {
        if (!Installed(tool)) GTEST_SKIP() << "skipped: " << tool << " is not installed";
    }
    if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "skipped: ImageMagick is not installed";

    test::TempDir dir;
    dir.Write("card.pcx", TestCardFile(480));
    std::string display = ":";
    // The number lies between 100 and 399 and depends on the process, so parallel runs seldom
    // meet: pid 1234 gives 1234 % 300 = 34 and display :134.
    display.append(std::to_string(100 + getpid() % 300));
    const pid_t server =
        Start({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, display);
    Sleep(800);
    // The status file appears only after the program has ended, which the second wait relies on.
    // The final sleep keeps the xterm window open for the second screenshot.
    const std::string run = "cd '" + dir.path() +
                            "' && IMGLOOK_SNAPSHOT=snap.png '" IMGLOOK_BINARY
                            "' card.pcx; echo $? > status; sleep 60";
    const pid_t terminal = Start({"xterm", "-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340",
                                  "-xrm", "XTerm*numColorRegisters: 256", "-bg", "black", "-fg",
                                  "white", "-geometry", "100x40+0+0", "-e", "sh", "-c", run},
                                 display);
    std::string xdotool = "DISPLAY=";
    xdotool.append(display).append(" xdotool ");
    EXPECT_EQ(
        std::system((xdotool + "search --sync --onlyvisible --class xterm >/dev/null").c_str()), 0);
    Sleep(1000);
    // No window manager runs here to assign the focus, so the pointer is moved over the window for
    // the key to reach it.
    std::system((xdotool + "mousemove 100 100 key k").c_str());
    ASSERT_TRUE(WaitForFile(dir.Join("snap.png"), 5000)) << "the picture was never made";
    // The snapshot file can exist before xterm has finished drawing.
    Sleep(1500);

    const RgbImage shot = Screenshot(display, dir.Join("shot1.png"));
    const RgbImage snap = test::ReadPng(dir.Join("snap.png"));
    ASSERT_EQ(snap.width, 640);
    // The test card has a white frame, so the bounds of what is not black are the edges of the
    // picture, though its first bar is black.
    const Bounds b = NonBlack(shot);
    ASSERT_GT(b.right - b.left, 100) << "nothing on the screen";
    const double width = b.right - b.left + 1, height = b.bottom - b.top + 1;
    EXPECT_NEAR(width / height, 4.0 / 3.0, 0.03) << "shaped 4:3";
    // The middle of each colour bar, and of two discs.
    std::vector<std::pair<int, int>> points;
    // Bars are 40 pixels wide, so bar 3 is sampled at 3 * 40 + 20 = 140. At 480 lines they reach
    // from row 180 to 300, with 240 in the middle.
    for (int bar = 0; bar < 16; ++bar) points.push_back({bar * 40 + 20, 240});
    points.push_back({90, 77});
    points.push_back({550, 403});
    for (const auto& [x, y] : points) {
        // Scales the pixel's centre to the size on the screen: when the picture is shown 800 wide,
        // x = 140 gives 140.5 * 800 / 640 = 175.6, thus 175 pixels from the left edge.
        const int sx = b.left + static_cast<int>((x + 0.5) * width / 640);
        const int sy = b.top + static_cast<int>((y + 0.5) * height / 480);
        const uint8_t* got = Pixel(shot, sx, sy);
        const uint8_t* want = Pixel(snap, x, y);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(got[c], want[c], 4) << "at picture point " << x << "," << y;
        }
    }

    std::system((xdotool + "key k").c_str());
    ASSERT_TRUE(WaitForFile(dir.Join("status"), 5000));
    Sleep(500);
    const RgbImage after = Screenshot(display, dir.Join("shot2.png"));
    const Bounds cursor = NonBlack(after);
    EXPECT_LT(cursor.right, 20) << "only the cursor is left, in the top-left corner";
    EXPECT_LT(cursor.bottom, 30);
    EXPECT_GE(cursor.right, 0) << "the cursor is shown";
    // xterm goes first, while the server it is connected to still runs.
    Stop(terminal);
    Stop(server);
}

}  // namespace
}  // namespace imglook
