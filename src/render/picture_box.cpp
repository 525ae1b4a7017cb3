/*
 * Finds the pixels available, limits them, takes the largest 4:3 size within them, then turns that
 * into cells and centres it. Terminal sizes below 1 count as 1, which keeps the divisions by cell
 * size from dividing by zero.
 */
#include "render/picture_box.h"

#include <algorithm>
#include <cstdint>

namespace imglook {

PictureBox FitPicture(const TerminalGeometry& t, int bandHeight) {
    const int columns = std::max(t.columns, 1), rows = std::max(t.rows, 1);
    const int cellWidth = std::max(t.cellWidth, 1), cellHeight = std::max(t.cellHeight, 1);
    // A terminal of a single row has none to spare, so bands use it too.
    const int usableRows = bandHeight > 0 && rows > 1 ? rows - 1 : rows;
    int64_t width = int64_t{columns} * cellWidth;
    int64_t height = int64_t{usableRows} * cellHeight;
    if (t.maxGraphicWidth > 0) width = std::min<int64_t>(width, t.maxGraphicWidth);
    if (t.maxGraphicHeight > 0) height = std::min<int64_t>(height, t.maxGraphicHeight);
    // Cut to whole bands: 23 rows of 16 pixels are 368, which bands of 6 make 366, allowing a
    // width of 488.
    if (bandHeight > 0) height = std::max<int64_t>(height / bandHeight * bandHeight, 1);
    width = std::min({width, int64_t{kMostBoxPixelWidth}, int64_t{kMostBoxColumns} * cellWidth,
                      int64_t{kMostBoxRows} * cellHeight * 4 / 3});
    PictureBox box;
    box.pixelWidth = static_cast<int>(std::max<int64_t>(std::min(width, height * 4 / 3), 1));
    box.pixelHeight = std::max(box.pixelWidth * 3 / 4, 1);
    if (bandHeight > 0) {
        // The cells that the picture covers, its last band rounded up.
        const int bandedHeight = (box.pixelHeight + bandHeight - 1) / bandHeight * bandHeight;
        box.columns = std::clamp((box.pixelWidth + cellWidth - 1) / cellWidth, 1, columns);
        box.rows = std::clamp((bandedHeight + cellHeight - 1) / cellHeight, 1, usableRows);
    } else {
        // Rounded to the nearest cell, not up: with 8-pixel cells, 497 pixels take 62 columns here
        // but 63 in bands.
        box.columns = std::clamp((box.pixelWidth + cellWidth / 2) / cellWidth, 1, columns);
        box.rows = std::clamp((box.pixelHeight + cellHeight / 2) / cellHeight, 1, rows);
    }
    box.column = (columns - box.columns) / 2;
    box.row = std::min((rows - box.rows) / 2, usableRows - box.rows);
    return box;
}

}  // namespace imglook
