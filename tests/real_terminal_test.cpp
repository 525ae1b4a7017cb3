// The picture in real terminals under Xvfb, one row per terminal and size:
// real key presses (xdotool), screenshots (xwd) judged against the snapshot.
// The xterm rows run in every test run; the heavier terminals are the Heavy
// rows, run by `make test-terminals`, which skip a terminal that cannot start
// and say why.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pcx_writer.h"
#include "support/png_file.h"
#include "support/temp_dir.h"
#include "support/text_count.h"
#include "support/waiting.h"
#include "support/x_screenshots.h"

namespace imglook {
namespace {

using test::RgbImage;
using namespace test;
using test::Sleep;

using Clock = std::chrono::steady_clock;

struct TerminalRow {
    const char* name;
    std::string needs;  // the terminal's program
    // The terminal's command line; {run} is the script that runs the program,
    // {columns} and {rows} the size in cells.
    std::vector<std::string> command;
    int columns, rows;
    Shown shown;
    std::vector<std::string> env;  // NAME=VALUE for the terminal
    // Symbols: the largest mean distance in RGB between a cell of the picture
    // on screen and the snapshot averaged over the same cell.
    double cellTolerance = 0;
    // Redraws for one burst of resizes: 1, or 2 where the terminal itself
    // passes the burst on in two steps far apart (tmux sets the first size at
    // once and the last after its own delay; alacritty's software GL lags).
    size_t burstRedraws = 1;
    // Whether the window is resized: kitty 0.26 under Xvfb without a window
    // manager lays out and draws only its old size after an outside resize
    // (plain text too), until the end of the run.
    bool resized = true;
    // The picture shown; the fit ones with IMGLOOK_MODE=fit among env.
    Picture picture = Picture::Card;
    // Pixel forms in fewer colours than the picture's (a terminal of few
    // sixel registers): the least PSNR against the snapshot, in place of
    // the share of pixels as the snapshot's; 0 for that share.
    double psnrAtLeast = 0;
    // The window resized once to this many rows (its width kept) in place of
    // the burst; 0 for the burst.
    int resizeRows = 0;
    // Pixels along each edge of the window that the terminal's own frame
    // takes (qterminal's line around its terminal), left out of the area.
    int inset = 0;
    // The terminal's cell in pixels where its window is more than its cells
    // (qterminal's margins); 0: the window's size over its cells.
    int cellWidth = 0, cellHeight = 0;
};

Rect Inset(Rect r, int by) {
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

std::ostream& operator<<(std::ostream& out, const TerminalRow& row) {
    return out << row.name;
}

class RealTerminal : public testing::TestWithParam<TerminalRow> {
  protected:
    RgbImage Screenshot(const std::string& name) {
        const std::string path = dir_.Join(name);
        x_.Run("xwd -root -silent | convert xwd:- png:" + Quoted(path));
        return test::ReadPng(path);
    }
    // A screenshot once shown(screenshot) holds and two in a row are the
    // same: the terminal has drawn (software GL can take seconds). After
    // 15 s, the last one, whatever it shows.
    template <typename Shows>
    RgbImage SteadyScreenshot(const std::string& name, Shows shown) {
        const auto end = Clock::now() + std::chrono::seconds(15);
        RgbImage last = Screenshot(name);
        while (Clock::now() < end) {
            Sleep(150);
            RgbImage next = Screenshot(name);
            if (next.rgb == last.rgb && shown(next)) return next;
            last = std::move(next);
        }
        return last;
    }
    bool WaitForText(const std::string& file, const std::string& text, int timeoutMs) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            if (test::ReadText(file).find(text) != std::string::npos) return true;
            Sleep(50);
        }
        return false;
    }
    // Waits until what the program has written stays the same for a while.
    void WaitForQuiet(const std::string& file) {
        size_t size = 0;
        for (int quiet = 0, i = 0; quiet < 4 && i < 200; ++i) {
            Sleep(50);
            const size_t now = test::ReadText(file).size();
            quiet = now == size ? quiet + 1 : 0;
            size = now;
        }
    }
    test::TempDir dir_;
    XServer x_;
};

// Picture draws start with a black background (0 first, then true or cube
// black where known) and an erase.
constexpr char kDrawStart[] = "\x1b[0;40";

void ExpectPictureWhole(const Judgement& j, const TerminalRow& row, double cellWidth,
                        double cellHeight, const std::string& when) {
    ASSERT_TRUE(j.found) << when << ": no framed picture on the screen";
    EXPECT_NEAR(j.aspect, 4.0 / 3.0, 4.0 / 3.0 * 0.025) << when << ": shaped 4:3";
    const char* edgeNames[] = {"left", "top", "right", "bottom"};
    for (size_t e = 0; e < 4; ++e) {
        EXPECT_GE(j.edges[e], 0.9) << when << ": the " << edgeNames[e] << " edge is whole";
    }
    EXPECT_LE(std::abs(j.offCentreX), cellWidth * 1.5 + 4) << when << ": centred across";
    EXPECT_LE(std::abs(j.offCentreY), cellHeight * 1.5 + 4) << when << ": centred down";
    EXPECT_LE(j.surroundNotBlack, 0.002) << when << ": the surround is black";
    if (row.shown == Shown::Pixels && row.psnrAtLeast > 0) {
        EXPECT_GE(j.psnr, row.psnrAtLeast) << when << ": near the snapshot, in fewer colours";
    } else if (row.shown == Shown::Pixels) {
        EXPECT_GE(j.pixelMatch, 0.97) << when << ": the snapshot, scaled nearest-neighbour";
    } else {
        EXPECT_LE(j.cellError, row.cellTolerance) << when << ": the snapshot, averaged per cell";
        EXPECT_GT(j.edgePixels, 0) << when << ": cells of one colour amid it to look at";
        // A cell of two colours may still show a glyph's edge (st: below its
        // upper half); a cell of one colour never does.
        EXPECT_LE(j.streaks, 0.01) << when << ": no streak along a cell's edge";
    }
    std::printf(
        "[ MEASURED ] %s %s: box %dx%d at %d,%d aspect %.4f edges %.2f %.2f %.2f %.2f "
        "off-centre %d,%d surround not black %.4f %s %.4f psnr %.2f streaks %.4f of %ld pixels\n",
        row.name, when.c_str(), j.box.Width(), j.box.Height(), j.box.left, j.box.top, j.aspect,
        j.edges[0], j.edges[1], j.edges[2], j.edges[3], j.offCentreX, j.offCentreY,
        j.surroundNotBlack, row.shown == Shown::Pixels ? "pixels matching" : "mean cell error",
        row.shown == Shown::Pixels ? j.pixelMatch : j.cellError, j.psnr, j.streaks, j.edgePixels);
}

TEST_P(RealTerminal, ShowsThePictureWholeThenRestores) {
    const TerminalRow& row = GetParam();
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert", "script"}) {
        ASSERT_TRUE(Installed(tool)) << tool << " is not installed (scripts/install-deps)";
    }
    const std::string& terminal = row.needs;
    if (!Installed(terminal)) GTEST_SKIP() << "skipped: " << terminal << " is not installed";
    ASSERT_TRUE(x_.Open()) << "Xvfb did not start";

    dir_.Write("picture.pcx", FramedFile(row.picture));
    const std::string typescript = dir_.Join("typescript");
    // The run records what the program writes (script), its exit status and
    // whether the terminal's settings came back as they were.
    const std::string run = dir_.Join("run.sh");
    dir_.Write("run.sh", "#!/bin/sh\ncd " + Quoted(dir_.path()) +
                             // VTE sets IUTF8 on its terminal a moment after
                             // starting the shell: the settings as they stay.
                             "\nsettings=$(stty -g); sleep 0.3\n"
                             "while [ \"$(stty -g)\" != \"$settings\" ]; do "
                             "settings=$(stty -g); sleep 0.3; done\n"
                             "IMGLOOK_SNAPSHOT=snap.png script -qfec " +
                             Quoted(Quoted(IMGLOOK_BINARY) + " picture.pcx") + " typescript\n" +
                             "status=$?\n"
                             "[ \"$(stty -g)\" = \"$settings\" ] && echo same > restored\n"
                             "echo $status > status\n"
                             "exec sleep 600\n");
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    const auto fill = [&](const std::string& a) {
        std::string filled;
        for (size_t at = 0; at < a.size();) {
            const size_t open = a.find('{', at), close = a.find('}', open);
            if (open == std::string::npos || close == std::string::npos) {
                filled.append(a, at);
                break;
            }
            filled.append(a, at, open - at);
            const std::string key = a.substr(open + 1, close - open - 1);
            filled += key == "run"       ? run
                      : key == "dir"     ? dir_.path()
                      : key == "columns" ? std::to_string(row.columns)
                      : key == "rows"    ? std::to_string(row.rows)
                                         : a.substr(open, close - open + 1);
            at = close + 1;
        }
        return filled;
    };
    std::vector<std::string> argv, env;
    for (const std::string& a : row.command) argv.push_back(fill(a));
    for (const std::string& e : row.env) env.push_back(fill(e));
    env.push_back("DISPLAY=" + x_.display);
    const pid_t started = Start(argv, env);
    struct Ender {
        pid_t pid;
        ~Ender() { Stop(pid); }
    } ender{started};

    if (!WaitForText(typescript, "Hit a key to display the file", 20000)) {
        const bool heavy =
            std::string(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name())
                .starts_with("Heavy");
        const std::string why = waitpid(started, nullptr, WNOHANG) == started
                                    ? terminal + " exited before the run began"
                                    : terminal + " showed no run within 20 s";
        if (heavy) GTEST_SKIP() << "skipped: " << why;
        FAIL() << why;
    }
    const std::string window =
        x_.Run("xdotool search --onlyvisible --pid " + std::to_string(started) + " | head -1");
    std::string id = window.substr(0, window.find('\n'));
    // Else the last window shown: by its name, or by its class alone (weston's
    // window has no name xdotool finds).
    for (const char* by : {"--name", "--class"}) {
        if (!id.empty()) break;
        const std::string any =
            x_.Run(std::string("xdotool search --onlyvisible ") + by + " . | tail -1");
        id = any.substr(0, any.find('\n'));
    }
    ASSERT_FALSE(id.empty()) << "no window of " << terminal;
    Rect area = Inset(WindowRect(x_, id), row.inset);
    x_.Run("xdotool mousemove " + std::to_string(area.left + area.Width() / 2) + " " +
           std::to_string(area.top + area.Height() / 2) + " key k");
    ASSERT_TRUE(test::WaitForFile(dir_.Join("snap.png"), 10000)) << "the picture was never made";
    WaitForQuiet(typescript);
    const RgbImage snap = test::ReadPng(dir_.Join("snap.png"));
    ASSERT_EQ(snap.width, ModeWidth(row.picture)) << "the mode the picture is shown in";

    const double cellWidth =
        row.cellWidth > 0 ? row.cellWidth : static_cast<double>(area.Width()) / row.columns;
    const double cellHeight =
        row.cellHeight > 0 ? row.cellHeight : static_cast<double>(area.Height()) / row.rows;
    const auto framed = [&](const RgbImage& shot) {
        return Judge(shot, snap, WithoutToolBars(shot, area), 1, 1, Shown::Pixels).found;
    };
    const RgbImage first = SteadyScreenshot("shot1.png", framed);
    ExpectPictureWhole(
        Judge(first, snap, WithoutToolBars(first, area), cellWidth, cellHeight, row.shown), row,
        cellWidth, cellHeight, "first");
    EXPECT_EQ(test::CountOf(test::ReadText(typescript), kDrawStart), 2u)
        << "the alternate screen blanked, then the picture drawn once";

    // A burst of five resizes, as a user dragging the window: one redraw.
    if (row.resized) {
        // Five sizes 10 ms apart, from one xdotool.
        std::string burst = "xdotool";
        if (row.resizeRows > 0) {
            burst += " windowsize " + id + " " +
                     std::to_string(static_cast<int>(cellWidth * row.columns)) + " " +
                     std::to_string(static_cast<int>(cellHeight * row.resizeRows));
        }
        for (int step = 1; step <= 5 && row.resizeRows == 0; ++step) {
            burst += " windowsize " + id + " " +
                     std::to_string(static_cast<int>(cellWidth * (row.columns + 2 * step))) + " " +
                     std::to_string(static_cast<int>(cellHeight * (row.rows + step + 1))) +
                     " sleep 0.01";
        }
        x_.Run(burst);
        Sleep(300);
        WaitForQuiet(typescript);
        const RgbImage resized = SteadyScreenshot("shot2.png", framed);
        area = WithoutToolBars(resized, Inset(WindowRect(x_, id), row.inset));
        ExpectPictureWhole(Judge(resized, snap, area, cellWidth, cellHeight, row.shown), row,
                           cellWidth, cellHeight, "after resizing");
        EXPECT_EQ(test::CountOf(test::ReadText(typescript), kDrawStart), 2 + row.burstRedraws)
            << "one redraw for the burst";
    }

    // The key goes to the window under the pointer, wherever the resize
    // left the window.
    const Rect now = WindowRect(x_, id);
    x_.Run("xdotool mousemove " + std::to_string(now.left + now.Width() / 2) + " " +
           std::to_string(now.top + now.Height() / 2) + " key k");
    ASSERT_TRUE(test::WaitForFile(dir_.Join("status"), 10000)) << "the run did not end";
    EXPECT_EQ(test::ReadText(dir_.Join("status")), "0\n");
    EXPECT_EQ(test::ReadText(dir_.Join("restored")), "same\n") << "the terminal's settings";
    const auto lit = [&](const RgbImage& shot) {
        long n = 0;
        for (int y = area.top; y <= area.bottom; ++y) {
            for (int x = area.left; x <= area.right; ++x) n += !NearBlack(Pixel(shot, x, y));
        }
        return n;
    };
    const long cursor = static_cast<long>(cellWidth * cellHeight * 1.5);
    const RgbImage after =
        SteadyScreenshot("shot3.png", [&](const RgbImage& shot) { return lit(shot) <= cursor; });
    EXPECT_LE(lit(after), cursor) << "the screen is blank but for the cursor";
}

// xterm at the row's size, black, running command; as a VT340 it shows sixel,
// with that many colour registers.
std::vector<std::string> InXterm(std::vector<std::string> command, bool vt340 = false,
                                 int registers = 256) {
    std::vector<std::string> argv{"xterm"};
    if (vt340) {
        argv.insert(argv.end(), {"-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
                                 "XTerm*numColorRegisters: " + std::to_string(registers)});
    }
    argv.insert(argv.end(),
                {"-bg", "black", "-fg", "white", "-geometry", "{columns}x{rows}+0+0", "-e"});
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

const std::vector<std::string> kXterm = InXterm({"{run}"});
const std::vector<std::string> kXtermVt340 = InXterm({"{run}"}, true);

// xterm as a VT340 of that many colour registers at 80x24, showing the
// picture with IMGLOOK_MODE=fit; psnrAtLeast as in TerminalRow.
TerminalRow XtermFitRow(const char* name, Picture picture, int registers = 256,
                        double psnrAtLeast = 0) {
    return {name,
            "xterm",
            InXterm({"{run}"}, true, registers),
            80,
            24,
            Shown::Pixels,
            {"IMGLOOK_MODE=fit"},
            0,
            1,
            true,
            picture,
            psnrAtLeast};
}

INSTANTIATE_TEST_SUITE_P(
    Xterm, RealTerminal,
    testing::Values(
        TerminalRow{"xterm_vt340_80x24", "xterm", kXtermVt340, 80, 24, Shown::Pixels, {}},
        TerminalRow{"xterm_vt340_200x60", "xterm", kXtermVt340, 200, 60, Shown::Pixels, {}},
        TerminalRow{"xterm_80x24", "xterm", kXterm, 80, 24, Shown::Symbols, {}, 20},
        // 320x200 in 256 colours: a sixel register for each.
        XtermFitRow("xterm_vt340_fit_320x200x256", Picture::Colours256),
        // A terminal of 16 or 64 registers: the 256-colour and the 24-bit
        // picture in that many, the nearest colours of a palette made from
        // each.
        XtermFitRow("xterm_vt340_16_registers_fit_320x200x256", Picture::Colours256, 16, 20),
        XtermFitRow("xterm_vt340_16_registers_fit_640x480_direct", Picture::Direct, 16, 20),
        XtermFitRow("xterm_vt340_64_registers_fit_320x200x256", Picture::Colours256, 64, 25),
        XtermFitRow("xterm_vt340_64_registers_fit_640x480_direct", Picture::Direct, 64, 25),
        // Resized to a window of 8 rows: the redrawn picture ends clear of
        // the last row, so nothing scrolls.
        TerminalRow{"xterm_vt340_resized_to_8_rows",
                    "xterm",
                    kXtermVt340,
                    80,
                    24,
                    Shown::Pixels,
                    {},
                    0,
                    1,
                    true,
                    Picture::Card,
                    0,
                    8},
        // The CGA's 320x200 in 4 colours, from the header's palette information.
        XtermFitRow("xterm_vt340_fit_cga_320x200x4", Picture::Cga),
        // The VESA mode 800x600 in 256 colours, scaled down to the terminal.
        XtermFitRow("xterm_vt340_fit_800x600x256", Picture::Svga800x600)),
    [](const testing::TestParamInfo<TerminalRow>& row) { return std::string(row.param.name); });

const std::vector<std::string> kSoftwareGl = {"LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=softpipe"};
const std::vector<std::string> kSoftwareGlFit = {"LIBGL_ALWAYS_SOFTWARE=1",
                                                 "GALLIUM_DRIVER=softpipe", "IMGLOOK_MODE=fit"};
// kitty at the row's size, black, running command.
std::vector<std::string> InKitty(std::vector<std::string> command) {
    std::vector<std::string> argv{"kitty",
                                  "-o",
                                  "initial_window_width={columns}c",
                                  "-o",
                                  "initial_window_height={rows}c",
                                  "-o",
                                  "remember_window_size=no",
                                  "-o",
                                  "background=#000000"};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

const std::vector<std::string> kKitty = InKitty({"{run}"});

// tmux running the program in a session of its own, without its status line,
// ending with the terminal; with passthrough, letting escape sequences through
// to the terminal outside.
std::vector<std::string> InTmux(bool passthrough = false) {
    std::vector<std::string> argv{"tmux",        "-S",   "{dir}/tmux.socket", "-f", "/dev/null",
                                  "new-session", "{run}"};
    const auto set = [&](const char* option, const char* value) {
        argv.insert(argv.end(), {";", "set-option", "-g", option, value});
    };
    set("status", "off");
    set("destroy-unattached", "on");
    if (passthrough) {
        set("allow-passthrough", "on");
    }
    return argv;
}

// GNU screen, without its startup message and ending with the terminal,
// running inside (the program's script by default); terminal, when given, is
// the shell command line up to the terminal's option for the command it runs.
std::vector<std::string> InScreen(const std::string& terminal = "",
                                  const std::string& inside = "{run}") {
    return {"sh", "-c",
            "printf '%s\\n' 'startup_message off' 'autodetach off' > {dir}/screenrc && exec " +
                terminal + "screen -c {dir}/screenrc " + inside};
}

// xfce4-terminal's command line up to the command it runs, for a shell.
const std::string kXfce4TerminalLine =
    "xfce4-terminal --disable-server --geometry={columns}x{rows}+0+0 --hide-menubar "
    "--hide-toolbar --hide-scrollbar ";

const std::vector<std::string> kXfce4Terminal = {"xfce4-terminal",
                                                 "--disable-server",
                                                 "--geometry={columns}x{rows}+0+0",
                                                 "--hide-menubar",
                                                 "--hide-toolbar",
                                                 "--hide-scrollbar",
                                                 "-x",
                                                 "{run}"};

const std::vector<std::string> kMlterm = {
    "mlterm", "--geometry={columns}x{rows}+0+0", "--bg=black", "--fg=white", "--sb=false", "-e",
    "{run}"};

INSTANTIATE_TEST_SUITE_P(
    Heavy, RealTerminal,
    testing::Values(
        TerminalRow{"mlterm", "mlterm", kMlterm, 80, 24, Shown::Pixels, {}},
        // A 24-bit photograph in sixel: a palette made from it, judged by
        // its PSNR against the snapshot (the fixed 6x7x6 cube gave 27 dB).
        TerminalRow{"mlterm_fit_640x480_photograph",
                    "mlterm",
                    kMlterm,
                    80,
                    24,
                    Shown::Pixels,
                    {"IMGLOOK_MODE=fit"},
                    0,
                    1,
                    true,
                    Picture::Photo,
                    32},
        // Konsole without its tool bars, scroll bar and size hint.
        TerminalRow{"konsole",
                    "konsole",
                    {"sh", "-c",
                     "mkdir -p {dir}/config && printf '%s\\n' '[MainWindow][Toolbar mainToolBar]' "
                     "Hidden=true '[MainWindow][Toolbar sessionToolbar]' Hidden=true "
                     "> {dir}/config/konsolerc && exec konsole --nofork --hide-menubar "
                     "--hide-tabbar -p TerminalColumns={columns} -p TerminalRows={rows} "
                     "-p ScrollBarPosition=2 -p ShowTerminalSizeHint=false -e {run}"},
                    80,
                    24,
                    Shown::Pixels,
                    {"QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME={dir}/config"}},
        TerminalRow{"kitty", "kitty", kKitty, 80, 24, Shown::Pixels, kSoftwareGl, 0, 1, false},
        // 640x480 in 24-bit colour: an RGB PNG.
        TerminalRow{"kitty_fit_640x480_direct", "kitty", kKitty, 80, 24, Shown::Pixels,
                    kSoftwareGlFit, 0, 1, false, Picture::Direct},
        // screen and tmux end with the xterm rather than stay detached,
        // running on after the test.
        TerminalRow{
            "screen_in_xterm", "screen", InXterm(InScreen()), 80, 24, Shown::Symbols, {}, 60},
        // A TERM set inside screen that claims 256 colours where the xterm
        // outside has 8 (TERM=xterm): screen's own word is believed (the
        // 256 colours that screen folded were 46-48 from the snapshot).
        TerminalRow{"screen_in_xterm_lying_term",
                    "screen",
                    InXterm(InScreen("", "env TERM=xterm-256color {run}")),
                    80,
                    24,
                    Shown::Symbols,
                    {},
                    42},
        TerminalRow{"tmux_in_xterm", "tmux", InXterm(InTmux()), 80, 24, Shown::Symbols, {}, 35, 2},
        // tmux that lets escape sequences through (allow-passthrough on):
        // the picture in the pane's cells, through tmux to the xterm (sixel)
        // or the kitty outside. (Off, the row above: symbols.)
        TerminalRow{"tmux_passthrough_in_xterm_vt340",
                    "tmux",
                    InXterm(InTmux(true), true),
                    80,
                    24,
                    Shown::Pixels,
                    {},
                    0,
                    2},
        TerminalRow{"tmux_passthrough_in_kitty", "kitty", InKitty(InTmux(true)), 80, 24,
                    Shown::Pixels, kSoftwareGl, 0, 1, false},
        TerminalRow{
            "xfce4_terminal", "xfce4-terminal", kXfce4Terminal, 80, 24, Shown::Symbols, {}, 20},
        // 640x480 in 24-bit colour: symbols in true colour, as VTE says it has.
        TerminalRow{"xfce4_terminal_fit_640x480_direct",
                    "xfce4-terminal",
                    kXfce4Terminal,
                    80,
                    24,
                    Shown::Symbols,
                    {"IMGLOOK_MODE=fit"},
                    20,
                    1,
                    true,
                    Picture::Direct},
        TerminalRow{"alacritty",
                    "alacritty",
                    {"alacritty", "-o", "window.dimensions.columns={columns}", "-o",
                     "window.dimensions.lines={rows}", "-o", "colors.primary.background='#000000'",
                     "-e", "{run}"},
                    80,
                    24,
                    Shown::Symbols,
                    kSoftwareGl,
                    20,
                    2},
        // st with a font of 13 pixels draws a full block's glyph short of
        // its cell: cells of one colour are spaces, so no streak of the
        // background shows.
        TerminalRow{"st",
                    "stterm",
                    {"stterm", "-f", "DejaVu Sans Mono:pixelsize=13", "-g", "{columns}x{rows}+0+0",
                     "-e", "{run}"},
                    80,
                    24,
                    Shown::Symbols,
                    {},
                    35},
        TerminalRow{"urxvt",
                    "urxvt",
                    {"urxvt", "-geometry", "{columns}x{rows}+0+0", "-bg", "black", "-fg", "white",
                     "+sb", "-b", "0", "-e", "{run}"},
                    80,
                    24,
                    Shown::Symbols,
                    {},
                    35},
        // zutty tells no cell size: its usual cell, known by its device
        // attributes.
        TerminalRow{"zutty",
                    "zutty",
                    {"zutty", "-geometry", "{columns}x{rows}", "-e", "{run}"},
                    80,
                    24,
                    Shown::Symbols,
                    kSoftwareGl,
                    35},
        TerminalRow{"lxterminal",
                    "lxterminal",
                    {"sh", "-c",
                     "mkdir -p {dir}/config/lxterminal && printf '%s\\n' '[general]' "
                     "hidescrollbar=true hidemenubar=true bgcolor=rgb\\(0,0,0\\) "
                     "> {dir}/config/lxterminal/lxterminal.conf && exec lxterminal "
                     "--geometry={columns}x{rows} -e {run}"},
                    80,
                    24,
                    Shown::Symbols,
                    {"XDG_CONFIG_HOME={dir}/config"},
                    20},
        // xterm in an 8-bit locale takes bytes 80-9F as controls: the symbols
        // are coloured spaces there.
        TerminalRow{"xterm_8bit_locale", "xterm", kXterm, 80, 24, Shown::Symbols, {"LC_ALL=C"}, 40},
        // foot is a Wayland terminal: in weston's kiosk shell on the X
        // server, the one window filling an output of the row's cells (7x14
        // pixels with foot's font here), which does not follow a resize; the
        // pointer that weston draws hides once a key is typed.
        TerminalRow{
            "foot",
            "foot",
            {"sh", "-c",
             "mkdir -m 700 -p {dir}/xdg; export XDG_RUNTIME_DIR={dir}/xdg; "
             "weston --backend=x11-backend.so --shell=kiosk-shell.so --idle-time=0 "
             "--width=$(({columns} * 7)) --height=$(({rows} * 14)) --socket=wl-imglook & "
             "while [ ! -e {dir}/xdg/wl-imglook ]; do sleep 0.1; done; "
             "WAYLAND_DISPLAY=wl-imglook exec foot -o pad=0x0 -o mouse.hide-when-typing=yes "
             "-o colors.background=000000 {run}"},
            80,
            24,
            Shown::Pixels,
            {},
            0,
            1,
            false},
        // qterminal tells no cell size and names itself only by its device
        // attributes: its usual cell. Without its menu, tab and scroll bars,
        // at 80x24 cells of its default font, its frame left out. Not
        // resized: after an outside resize it lays its cells from the top
        // and leaves what is over at the bottom, which the centring would
        // count.
        TerminalRow{"qterminal",
                    "qterminal",
                    {"sh", "-c",
                     "mkdir -p {dir}/config/qterminal.org && printf '%s\\n' '[General]' "
                     "MenuVisible=false HideTabBarWithOneTab=true ScrollbarPosition=0 "
                     "SaveSizeOnExit=true '[MainWindow]' 'size=@Size(812 600)' "
                     "> {dir}/config/qterminal.org/qterminal.ini && exec qterminal -e {run}"},
                    80,
                    24,
                    Shown::Symbols,
                    {"QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME={dir}/config"},
                    20,
                    1,
                    false,
                    Picture::Card,
                    0,
                    0,
                    2,
                    10,
                    24},
        // GNU screen inside VTE passes on no pixel size: VTE's usual cell, by
        // VTE_VERSION.
        TerminalRow{"screen_in_xfce4_terminal",
                    "xfce4-terminal",
                    InScreen(kXfce4TerminalLine + "-x "),
                    80,
                    24,
                    Shown::Symbols,
                    {},
                    60},
        // The same with a font whose cell differs from VTE's usual one:
        // screen passes on a DCS string's contents, and the terminal outside
        // tells its cell through it.
        TerminalRow{"screen_in_xfce4_terminal_noto_sans_mono",
                    "xfce4-terminal",
                    InScreen(kXfce4TerminalLine + "--font=\"Noto Sans Mono 12\" -x "),
                    80,
                    24,
                    Shown::Symbols,
                    {},
                    60}),
    [](const testing::TestParamInfo<TerminalRow>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace imglook
