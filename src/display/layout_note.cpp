/*
 * Builds the sentence fragment that tells the user why the display falls short of what the file
 * holds. LayoutNote asks Undecodable for the reason a fit run would fail, then combines it with
 * the bit depth, planes and vertical resolution according to the mode choice. An empty string
 * means there is nothing to say, and callers test for that.
 */
#include "display/layout_note.h"

#include "display/pixel_layout.h"

namespace imglook {
namespace {

constexpr char kFourPlanes[] = "shown as 4 planes of 1 bit";

std::string Layout(const PcxHeader& h) {
    const int planes = h.colorPlanes;
    return "holds " + std::to_string(h.bitsPerPixel) + "-bit pixels in " + std::to_string(planes) +
           (planes == 1 ? " plane" : " planes");
}

// Why a fit run cannot decode the file; empty when it can.
std::string Undecodable(const PcxHeader& h) {
    const std::optional<PixelLayout> layout = NamedLayout(h);
    if (!layout) return Layout(h) + ", a layout the PCX format does not define";
    const int32_t width = PictureWidth(h);
    if (width < 1 || PictureHeight(h) < 1) return "holds no pixels between its corners";
    // bytesPerLine is signed, so a negative value also ends up here as too short.
    if (h.bytesPerLine < BytesForPixels(LayoutRow(*layout), width)) {
        return Layout(h) + " in scan lines of " + std::to_string(h.bytesPerLine) +
               " bytes, too short for its width of " + std::to_string(width) + " pixels";
    }
    return {};
}

}  // namespace

std::string LayoutNote(const PcxHeader& h, ModeChoice choice) {
    const std::string undecodable = Undecodable(h);
    if (choice == ModeChoice::Fit) {
        return undecodable.empty() ? std::string() : undecodable + "; " + kFourPlanes;
    }
    if (choice != ModeChoice::Header) return {};
    const bool fourPlanes = h.bitsPerPixel == 1 && h.colorPlanes == 4;
    const bool refused = h.vRes != 350 && h.vRes != 480;
    if (fourPlanes && !refused) return {};
    std::string note;
    // With 8 bits in 1 plane and a vertical resolution of 200, this gives "holds 8-bit pixels in 1
    // plane and", which the next step completes.
    if (!fourPlanes) note = Layout(h) + (refused ? " and" : std::string(", ") + kFourPlanes);
    if (refused) {
        if (!note.empty()) note += ' ';
        note += "has the vertical resolution " + std::to_string(h.vRes) +
                ", which names no display mode";
    }
    if (!undecodable.empty()) return note;
    return note + "; IMGLOOK_MODE=fit shows the picture " + (fourPlanes ? "it holds" : "they hold");
}

}  // namespace imglook
