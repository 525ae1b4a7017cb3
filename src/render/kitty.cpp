/*
 * Sends the drawing's PNG as Base64 text split over a run of escape sequences, after a cursor move
 * to the box.
 */
#include "render/kitty.h"

#include "render/base64.h"
#include "render/png_writer.h"
#include "util/sequences.h"

namespace imglook {
namespace {

constexpr size_t kKittyChunk = 4096;

}  // namespace

std::string KittyImage(const std::vector<uint8_t>& png, const PictureBox& box) {
    const std::string data = Base64(png);
    std::string out = CursorTo(box.row, box.column);
    // Only the first chunk carries the image's settings; m=1 says more follows. 10000 characters
    // go as 4096, 4096 and 1808, the last with m=0. Empty data still makes one closing chunk.
    for (size_t at = 0; at < data.size() || at == 0; at += kKittyChunk) {
        const bool last = at + kKittyChunk >= data.size();
        out += "\x1b_G";
        if (at == 0) {
            out += "a=T,f=100,t=d,i=1,q=2,C=1,z=-1,c=" + std::to_string(box.columns) +
                   ",r=" + std::to_string(box.rows) + ",";
        }
        out += last ? "m=0;" : "m=1;";
        out.append(data, at, kKittyChunk);
        out += "\x1b\\";
        if (data.empty()) break;
    }
    return out;
}

std::string DrawKitty(const PictureDrawing& d) {
    const std::vector<uint8_t> png = DrawingPng(d);
    if (png.empty()) return {};
    return KittyImage(png, d.box);
}

}  // namespace imglook
