/*
 * Turns a picture into a sixel string that starts with the cursor move to the box's cell. The
 * picture is reduced to indexed colours, its indexes are scaled to the box's pixels, and libsixel
 * encodes them, handing its bytes back through a callback that appends to that same string. An
 * empty string means failure, and partial output is dropped.
 */
#include "platform/screen/forms/sixel.h"

#include <algorithm>
#include <array>

#include "platform/os/libraries.h"
#include "platform/util/sequences.h"

namespace imglook {
namespace {

// priv is the string given to outputNew, so it must outlive the output object. Returning size
// reports every byte as taken.
int WriteSixel(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
    return size;
}

}  // namespace

std::vector<uint8_t> ScaleNearest(const ScreenPicture& picture, int width, int height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::vector<int> sourceX(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        // Samples at the middle of each target pixel: from 4 pixels to 2, x = 0 gives (0 + 2) / 2
        // = 1 and x = 1 gives (4 + 2) / 2 = 3.
        sourceX[static_cast<size_t>(x)] =
            static_cast<int>((int64_t{x} * picture.width + picture.width / 2) / width);
        sourceX[static_cast<size_t>(x)] =
            std::min(sourceX[static_cast<size_t>(x)], picture.width - 1);
    }
    for (int y = 0; y < height; ++y) {
        const int sy =
            std::min(static_cast<int>((int64_t{y} * picture.height + picture.height / 2) / height),
                     picture.height - 1);
        const uint8_t* source = picture.indexes.data() + static_cast<size_t>(sy * picture.width);
        uint8_t* target = out.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) target[x] = source[sourceX[static_cast<size_t>(x)]];
    }
    return out;
}

std::string SixelImage(const ScreenPicture& shown, const PictureBox& box) {
    const SixelFunctions* lib = Libsixel();
    if (lib == nullptr) return {};
    // As many colour registers as the mode has colours; direct colour in
    // fixed ones.
    const ScreenPicture picture = InIndexedColours(shown);
    const auto registers = static_cast<size_t>(std::clamp(picture.colours, 1, 256));
    std::vector<uint8_t> pixels = ScaleNearest(picture, box.pixelWidth, box.pixelHeight);
    std::string out = CursorTo(box.row, box.column);
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    // A failed outputNew skips ditherNew, so output is the only object that can need releasing
    // here.
    if (SIXEL_FAILED(lib->outputNew(&output, WriteSixel, &out, nullptr)) ||
        SIXEL_FAILED(lib->ditherNew(&dither, static_cast<int>(registers), nullptr))) {
        if (output != nullptr) lib->outputUnref(output);
        return {};
    }
    std::array<uint8_t, 3 * 256> palette{};
    for (size_t i = 0; i < registers; ++i) {
        palette[i * 3] = picture.palette[i].red;
        palette[i * 3 + 1] = picture.palette[i].green;
        palette[i * 3 + 2] = picture.palette[i].blue;
    }
    lib->ditherSetPalette(dither, palette.data());
    lib->ditherSetPixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    // The pixels already hold their final register numbers, and diffusion would scatter them among
    // other registers.
    lib->ditherSetDiffusionType(dither, SIXEL_DIFFUSE_NONE);
    const bool encoded = SIXEL_SUCCEEDED(
        lib->encode(pixels.data(), box.pixelWidth, box.pixelHeight, 8, dither, output));
    // Released before the result is checked, so neither return below has to clean up.
    lib->ditherUnref(dither);
    lib->outputUnref(output);
    if (!encoded) return {};
    // A stream cut off inside the picture would leave the terminal taking
    // whatever follows as sixel data: end it with a string terminator.
    if (!out.ends_with("\x1b\\")) out += "\x1b\\";
    return out;
}

bool SixelReady() {
    return Libsixel() != nullptr;
}

std::string DrawSixel(const PictureDrawing& d) {
    return SixelImage(*d.picture, d.box);
}

}  // namespace imglook
