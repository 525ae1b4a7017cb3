/*
 * Moves the terminal in and out of the graphics screen as the video mode changes, and writes a PNG
 * snapshot of what the adapter shows. PresentModeSwitch sends the sequences and makes a new
 * snapshot due; PresentScreen takes it once the adapter has changed in a graphics mode. Both work
 * on the one state from Program(), where alternateScreen records that the terminal was switched,
 * for later mode switches and LeaveGraphicsForSignal to act on.
 */
#include "platform/presenter.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/adapter.h"
#include "platform/program.h"
#include "platform/terminal.h"

namespace imglook {
namespace {

// Alternate screen, hidden cursor, home, clear. kLeaveGraphics undoes the first two in reverse
// order.
constexpr std::string_view kEnterGraphics = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
constexpr std::string_view kLeaveGraphics = "\x1b[?25h\x1b[?1049l";

bool Drawing(const ProgramState& p) {
    return p.presenter.form != DisplayForm::None && p.terminal.Connected();
}

void TakeSnapshot(ProgramState& p) {
    PresenterState& s = p.presenter;
    if (s.snapshotPath.empty() || s.snapshotTaken) return;
    // Set before the attempt, so that a path that cannot be written is tried and reported once per
    // mode switch, not at each screen change.
    s.snapshotTaken = true;
    const std::vector<uint8_t> indexes = IndexedScreen(p.adapter);
    std::array<Rgb, 16> colours;
    for (int i = 0; i < 16; ++i) colours[static_cast<size_t>(i)] = ShownColour(p.adapter, i);
    std::vector<uint8_t> rgb(indexes.size() * 3);
    for (size_t i = 0; i < indexes.size(); ++i) {
        // Indexes must be under 16, the size of colours.
        const Rgb c = colours[indexes[i]];
        rgb[i * 3] = c.red;
        rgb[i * 3 + 1] = c.green;
        rgb[i * 3 + 2] = c.blue;
    }
    std::string reason;
    if (!WriteRgbPng(s.snapshotPath, 640, ScreenHeight(p.adapter.mode), rgb.data(), reason)) {
        s.snapshotFailed = true;
        const std::string line =
            "imglook: cannot write snapshot " + s.snapshotPath + ": " + reason + "\n";
        ChannelWrite(p.errors, line);
        ChannelFlush(p.errors);
    }
}

}  // namespace

// An empty name means the same as "auto". Matching is exact, so "Kitty" gives no form.
std::optional<DisplayForm> DisplayFormNamed(std::string_view name) {
    if (name.empty() || name == "auto") return DisplayForm::Auto;
    if (name == "kitty") return DisplayForm::Kitty;
    if (name == "iterm") return DisplayForm::Iterm;
    if (name == "sixel") return DisplayForm::Sixel;
    if (name == "symbols") return DisplayForm::Symbols;
    if (name == "none") return DisplayForm::None;
    return std::nullopt;
}

void PresentModeSwitch() {
    ProgramState& p = Program();
    PresenterState& s = p.presenter;
    const bool graphics = p.adapter.mode != VideoMode::Text80x25;
    s.snapshotTaken = false;
    if (graphics) {
        // Between two graphics modes the alternate screen is already on and is not entered again.
        if (Drawing(p) && !s.alternateScreen) {
            ChannelWrite(p.terminal, kEnterGraphics);
            s.alternateScreen = true;
        }
        return;
    }
    // Goes by what was sent earlier, not by Drawing(). Leaving comes before the clear below, so
    // that the clear falls on the main screen.
    if (s.alternateScreen) {
        ChannelWrite(p.terminal, kLeaveGraphics);
        s.alternateScreen = false;
    }
    ChannelWrite(p.terminal, "\x1b[H\x1b[2J");
}

void PresentScreen() {
    ProgramState& p = Program();
    if (p.adapter.mode == VideoMode::Text80x25 || !p.adapter.changed) return;
    p.adapter.changed = false;
    TakeSnapshot(p);
}

// Calls write() directly, which a signal handler may do, and only reads the state.
void LeaveGraphicsForSignal() {
    const ProgramState& p = Program();
    if (p.presenter.alternateScreen && p.terminal.fd >= 0) {
        [[maybe_unused]] const ssize_t n =
            write(p.terminal.fd, kLeaveGraphics.data(), kLeaveGraphics.size());
    }
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb,
                 std::string& reason) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    // A libpng error returns here with a nonzero value; control then goes on to the cleanup below,
    // so the file is closed either way.
    if (ok && setjmp(png_jmpbuf(png)) != 0)
        ok = false;
    else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            png_write_row(png, rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may be written out only on closing, so a full disk can first show here;
    // success needs both the encoding and the close.
    const bool closed = std::fclose(file) == 0;
    if (!ok)
        reason = "PNG encoding failed";
    else if (!closed)
        reason = std::strerror(errno);
    return ok && closed;
}

}  // namespace imglook
