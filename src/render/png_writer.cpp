#include "render/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace imglook {
namespace {

// The functions writing a PNG on this thread, for libpng's callbacks: they
// get only libpng's structure, and their own pointers come back through
// functions of the table. Set by IndexedPng while it writes.
thread_local const PngFunctions* writingWith = nullptr;

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(writingWith->getIoPtr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// libpng reports a failure (only running out of memory, for a picture in
// memory) by jumping back to setjmp, and says nothing on standard error.
[[noreturn]] void JumpBack(png_structp png, png_const_charp) {
    writingWith->longjmp(png, 1);
    std::abort();  // png_longjmp never returns, which its pointer's type does not say
}
void NoWarning(png_structp, png_const_charp) {}

// How often a row changes from one byte to the next: run-length matching packs
// a row into about that many pieces.
int Changes(const uint8_t* row, size_t size) {
    int changes = 0;
    for (size_t x = 1; x < size; ++x) changes += row[x] != row[x - 1];
    return changes;
}

// The changes of the row after the up filter (each byte less the one above).
int ChangesUp(const uint8_t* row, const uint8_t* above, size_t size) {
    int changes = 0;
    for (size_t x = 1; x < size; ++x) {
        changes += static_cast<uint8_t>(row[x] - above[x]) !=
                   static_cast<uint8_t>(row[x - 1] - above[x - 1]);
    }
    return changes;
}

// How the PNG holds the picture: 4-bit indexes for up to 16 colours, 8-bit
// for up to 256, else 8-bit red, green and blue.
struct PngLayout {
    int bitDepth;
    int colorType;
    size_t rowBytes;
};

PngLayout LayoutOf(const ScreenPicture& picture) {
    const auto width = static_cast<size_t>(picture.width);
    if (DirectColour(picture)) return {8, PNG_COLOR_TYPE_RGB, 3 * width};
    if (picture.colours <= 16) return {4, PNG_COLOR_TYPE_PALETTE, (width + 1) / 2};
    return {8, PNG_COLOR_TYPE_PALETTE, width};
}

// Row y of the picture as the PNG stores it.
void PngRow(const ScreenPicture& picture, const PngLayout& layout, int y, uint8_t* row) {
    const auto width = static_cast<size_t>(picture.width);
    if (DirectColour(picture)) {
        std::memcpy(row, picture.rgb.data() + static_cast<size_t>(y) * layout.rowBytes,
                    layout.rowBytes);
        return;
    }
    const uint8_t* source = picture.indexes.data() + static_cast<size_t>(y) * width;
    if (layout.bitDepth == 8) {
        std::memcpy(row, source, width);
        return;
    }
    for (size_t x = 0; 2 * x < width; ++x) {
        const int low = 2 * x + 1 < width ? source[2 * x + 1] & 15 : 0;
        row[x] = static_cast<uint8_t>((source[2 * x] & 15) << 4 | low);
    }
}

// libpng's errors jump back to setjmp, so this holds nothing with a destructor:
// the caller owns the buffers (rows: two rows as the PNG stores them).
bool EncodeIndexedPng(const PngFunctions& lib, const ScreenPicture& picture,
                      std::vector<uint8_t>* out, uint8_t* rows, const png_color* colours) {
    const PngLayout layout = LayoutOf(picture);
    png_structp png = lib.createWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, NoWarning);
    png_infop info = png != nullptr ? lib.createInfoStruct(png) : nullptr;
    if (info == nullptr || setjmp(*lib.setLongjmpFn(png, longjmp, sizeof(jmp_buf))) != 0) {
        lib.destroyWriteStruct(&png, &info);
        return false;
    }
    lib.setWriteFn(png, out, AppendToVector, NoFlush);
    lib.setIhdr(png, info, static_cast<png_uint_32>(picture.width),
                static_cast<png_uint_32>(picture.height), layout.bitDepth, layout.colorType,
                PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        lib.setPlte(png, info, colours, std::clamp(picture.colours, 1, 256));
    }
    // Run-length matching, and for each row the filter (none or up) that
    // leaves it in fewer runs: a dithered picture keeps its rows (other
    // filters only scatter the dots), flat art takes the row above away.
    // libpng's own choice among all filters costs twice the time and packs
    // the test card no smaller and a dithered photograph a quarter larger.
    lib.setCompressionStrategy(png, Z_RLE);
    lib.setFilter(png, 0, PNG_FILTER_NONE | PNG_FILTER_UP);
    lib.writeInfo(png, info);
    const size_t packed = layout.rowBytes;
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = rows + (y % 2 == 0 ? 0 : packed);
        const uint8_t* above = rows + (y % 2 == 0 ? packed : 0);
        PngRow(picture, layout, y, row);
        // The first row keeps both filters, which libpng needs to use up later.
        if (y > 0) {
            const bool up = ChangesUp(row, above, packed) < Changes(row, packed);
            lib.setFilter(png, 0, up ? PNG_FILTER_UP : PNG_FILTER_NONE);
        }
        lib.writeRow(png, row);
    }
    lib.writeEnd(png, nullptr);
    lib.destroyWriteStruct(&png, &info);
    return true;
}

}  // namespace

IndexedPngResult IndexedPng(const ScreenPicture& picture, const PngFunctions* libpng) {
    IndexedPngResult result;
    if (libpng == nullptr) {
        result.failure = PngFailure::NoLibrary;
        return result;
    }
    std::vector<uint8_t> rows(2 * LayoutOf(picture).rowBytes);
    std::array<png_color, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {picture.palette[i].red, picture.palette[i].green, picture.palette[i].blue};
    }
    const PngFunctions* const outer = writingWith;
    writingWith = libpng;
    const bool made =
        EncodeIndexedPng(*libpng, picture, &result.bytes, rows.data(), colours.data());
    writingWith = outer;
    if (!made) {
        result.bytes.clear();
        result.failure = PngFailure::NoMemory;
        result.reason = std::strerror(ENOMEM);
    }
    return result;
}

std::vector<uint8_t> DrawingPng(const PictureDrawing& drawing) {
    if (drawing.png != nullptr && !drawing.png->empty()) return *drawing.png;
    IndexedPngResult made = IndexedPng(*drawing.picture, drawing.libpng);
    if (made.failure != PngFailure::None) return {};
    if (drawing.png != nullptr) *drawing.png = made.bytes;
    return std::move(made.bytes);
}

}  // namespace imglook
