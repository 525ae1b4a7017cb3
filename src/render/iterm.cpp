/*
 * Wraps the drawing's PNG in one escape sequence, sent after a cursor move to the box's top-left
 * cell.
 */
#include "render/iterm.h"

#include "render/base64.h"
#include "render/png_writer.h"
#include "util/sequences.h"

namespace imglook {

std::string ItermImage(const std::vector<uint8_t>& png, const PictureBox& box) {
    // The size is that of the PNG's bytes, not of the longer Base64 text.
    return CursorTo(box.row, box.column) +
           "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
           ";width=" + std::to_string(box.columns) + ";height=" + std::to_string(box.rows) +
           ";preserveAspectRatio=0:" + Base64(png) + "\a";
}

std::string DrawIterm(const PictureDrawing& d) {
    const std::vector<uint8_t> png = DrawingPng(d);
    if (png.empty()) return {};
    return ItermImage(png, d.box);
}

}  // namespace imglook
