/*
 * Joins the window size the system reports with the cell sizes kept in PresenterState.
 */
#include "platform/screen/terminal_geometry.h"

#include <tuple>

#include "platform/machine/console.h"
#include "platform/os/output_channel.h"
#include "platform/screen/terminal_query.h"

namespace imglook {

winsize TerminalSize() {
    const int fd = RunOutputs().terminal.fd;
    winsize size{};
    if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        // Cleared because a successful ioctl may have filled in pixels beside a zero count; with
        // the defaults set, WindowCell never divides by zero on this result.
        size = winsize{};
        size.ws_col = kScreenColumns;
        size.ws_row = kScreenLines;
    }
    return size;
}

std::pair<int, int> WindowCell(const winsize& size) {
    return {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
}

TerminalGeometry CurrentGeometry(PresenterState& s) {
    const winsize size = TerminalSize();
    // KeptCell's choice is stored before SettledCell reads it. What SettledCell returns goes only
    // into the geometry, so a setting or usual cell is not recorded as last known.
    std::tie(s.cellWidth, s.cellHeight) = KeptCell({s.cellWidth, s.cellHeight}, WindowCell(size));
    const auto [cellWidth, cellHeight] =
        SettledCell(s.cellSetting, {s.cellWidth, s.cellHeight}, s.usualCell);
    return {size.ws_col, size.ws_row, cellWidth, cellHeight, s.maxGraphicWidth, s.maxGraphicHeight};
}

}  // namespace imglook
