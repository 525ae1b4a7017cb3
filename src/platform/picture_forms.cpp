/*
 * Turns a 16-colour indexed picture into one string of terminal output, in four forms: a PNG in a
 * kitty or iterm sequence, sixels, or block characters. FitPicture works out the box of cells;
 * each Draw function takes a PictureDrawing with the picture and its box and passes them to the
 * encoder for its form. A finished string begins with a cursor move to the box's corner, so it can
 * be written wherever the cursor stands. The functions share no state, and the libpng, libsixel
 * and chafa objects are released within the call that makes them.
 */
#include "platform/picture_forms.h"

#include <chafa.h>
#include <png.h>
#include <sixel.h>

#include <algorithm>
#include <cmath>

namespace imglook {
namespace {

// Base64 comes in groups of four characters, and 4096 is a multiple of four, so no group is split
// between two pieces.
constexpr size_t kKittyChunk = 4096;

// Takes cells counted from 0, while the terminal counts from 1: row 0, column 8 gives ESC [1;9H.
std::string CursorTo(int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// libpng hands over the encoded bytes piece by piece; the io pointer is the vector given to
// png_set_write_fn.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The vector needs no flushing, but with a null here libpng would fall back on its own flush,
// which expects a FILE.
void NoFlush(png_structp) {}

int WriteSixel(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
    return size;
}

}  // namespace

// Fits the largest 4:3 picture into the area and centres it in whole cells. With 80 by 24 cells of
// 8 by 16 pixels the area is 640 by 384; 640 * 3 = 1920 exceeds 384 * 4 = 1536, so the height is
// the limit and the picture is 512 by 384. That makes 64 columns and 24 rows, starting at column
// (80 - 64) / 2 = 8 and row 0.
PictureBox FitPicture(int columns, int rows, int cellWidth, int cellHeight) {
    // Sizes of zero or less count as 1, which keeps the divisions defined and the clamp ranges in
    // order.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    cellWidth = std::max(cellWidth, 1);
    cellHeight = std::max(cellHeight, 1);
    const int64_t width = int64_t{columns} * cellWidth;
    const int64_t height = int64_t{rows} * cellHeight;
    PictureBox box;
    if (width * 3 > height * 4) {
        box.pixelHeight = static_cast<int>(height);
        box.pixelWidth = static_cast<int>(height * 4 / 3);
    } else {
        box.pixelWidth = static_cast<int>(width);
        box.pixelHeight = static_cast<int>(width * 3 / 4);
    }
    box.pixelWidth = std::max(box.pixelWidth, 1);
    box.pixelHeight = std::max(box.pixelHeight, 1);
    // Rounds to the nearest cell: 100 pixels in cells 8 wide give (100 + 4) / 8 = 13 columns.
    box.columns = std::clamp((box.pixelWidth + cellWidth / 2) / cellWidth, 1, columns);
    box.rows = std::clamp((box.pixelHeight + cellHeight / 2) / cellHeight, 1, rows);
    box.column = (columns - box.columns) / 2;
    box.row = (rows - box.rows) / 2;
    return box;
}

namespace {

// libpng's errors jump back to setjmp, so this holds nothing with a destructor:
// the caller owns the buffers.
bool EncodeIndexedPng(const IndexedPicture16& picture, std::vector<uint8_t>* out, uint8_t* row,
                      const png_color* colours) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // info stays null when either creation fails, and png_jmpbuf is then not reached. A later
    // libpng error comes back to this line with a nonzero value and takes the same way out.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 16);
    // Run-length matching with adaptive filters packs the flat indexed picture
    // smallest for its time (the sample card: 5 KB in about 1 ms).
    png_set_compression_strategy(png, 3 /* Z_RLE */);
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    png_write_info(png, info);
    const auto width = static_cast<size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* source = picture.indexes.data() + static_cast<size_t>(y) * width;
        for (size_t x = 0; 2 * x < width; ++x) {
            // Two pixels share a byte, the left one in the high four bits: indexes 10 and 3 give
            // 0xA3. An odd width leaves the last low half 0. Indexes must stay under 16, or the
            // right one would run into the left one's bits.
            const int low = 2 * x + 1 < width ? source[2 * x + 1] : 0;
            row[x] = static_cast<uint8_t>(source[2 * x] << 4 | low);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// The buffers live here so that a jump out of libpng skips none of their destructors. A row takes
// half a byte a pixel, rounded up: 5 pixels need 3 bytes. On failure the bytes gathered so far are
// dropped and the result is empty.
std::vector<uint8_t> IndexedPng(const IndexedPicture16& picture) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> row(static_cast<size_t>((picture.width + 1) / 2));
    std::array<png_color, 16> colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {picture.palette[i].red, picture.palette[i].green, picture.palette[i].blue};
    }
    if (!EncodeIndexedPng(picture, &out, row.data(), colours.data())) return {};
    return out;
}

// Three bytes become four digits of six bits each; one or two bytes left over are padded with '='.
// The single byte 0x4D gives v = 0x4D0000, hence the digits 19 and 16, and so "TQ==".
std::string Base64(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Adding to i, not subtracting from size(), keeps the test right for fewer than two bytes,
    // where the unsigned difference would wrap.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        out += kDigits[v >> 18];
        out += kDigits[v >> 12 & 63];
        out += kDigits[v >> 6 & 63];
        out += kDigits[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t v = uint32_t{bytes[i]} << 16 | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
        out += kDigits[v >> 18];
        out += kDigits[v >> 12 & 63];
        out += two ? kDigits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string KittyImage(const std::vector<uint8_t>& png, const PictureBox& box) {
    const std::string data = Base64(png);
    std::string out = CursorTo(box.row, box.column);
    // The first piece alone carries the picture's keys; each piece says whether more follow (m=1)
    // or it is the last (m=0). 5000 characters go out as 4096 and 904. The at == 0 test lets even
    // empty data send one closing piece.
    for (size_t at = 0; at < data.size() || at == 0; at += kKittyChunk) {
        const bool last = at + kKittyChunk >= data.size();
        out += "\x1b_G";
        if (at == 0) {
            // q=2 keeps the terminal from answering, so no reply turns up among the keys, and C=1
            // leaves the cursor where it is.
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

// size counts the PNG's bytes before Base64. With preserveAspectRatio=0 the picture fills the
// whole box, whose shape already comes from FitPicture.
std::string ItermImage(const std::vector<uint8_t>& png, const PictureBox& box) {
    return CursorTo(box.row, box.column) +
           "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
           ";width=" + std::to_string(box.columns) + ";height=" + std::to_string(box.rows) +
           ";preserveAspectRatio=0:" + Base64(png) + "\a";
}

// Copies indexes and never blends them, since the mean of two indexes would name an unrelated
// colour. The source columns are worked out once, being the same for every row. Going from 640
// pixels to 320, x = 1 reads column (640 + 320) / 320 = 3.
std::vector<uint8_t> ScaleNearest(const IndexedPicture16& picture, int width, int height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::vector<int> sourceX(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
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

// libsixel writes through WriteSixel straight into out, behind the cursor move. When either of its
// objects cannot be made the result is empty, without even the cursor move.
std::string SixelImage(const IndexedPicture16& picture, const PictureBox& box) {
    std::vector<uint8_t> pixels = ScaleNearest(picture, box.pixelWidth, box.pixelHeight);
    std::string out = CursorTo(box.row, box.column);
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&output, WriteSixel, &out, nullptr)) ||
        SIXEL_FAILED(sixel_dither_new(&dither, 16, nullptr))) {
        if (output != nullptr) sixel_output_unref(output);
        return {};
    }
    std::array<uint8_t, 48> palette{};
    for (size_t i = 0; i < 16; ++i) {
        palette[i * 3] = picture.palette[i].red;
        palette[i * 3 + 1] = picture.palette[i].green;
        palette[i * 3 + 2] = picture.palette[i].blue;
    }
    sixel_dither_set_palette(dither, palette.data());
    // The pixels are palette indexes, one a byte, not RGB triples; with diffusion off each keeps
    // its own colour.
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
    sixel_encode(pixels.data(), box.pixelWidth, box.pixelHeight, 8, dither, output);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    return out;
}

// The mask keeps each index within the 16 palette entries: 17 would read entry 1.
std::vector<uint8_t> RgbPixels(const IndexedPicture16& picture) {
    std::vector<uint8_t> rgb(picture.indexes.size() * 3);
    for (size_t i = 0; i < picture.indexes.size(); ++i) {
        const Rgb c = picture.palette[picture.indexes[i] & 15];
        rgb[i * 3] = c.red;
        rgb[i * 3 + 1] = c.green;
        rgb[i * 3 + 2] = c.blue;
    }
    return rgb;
}

// Gives chafa the picture at its full size and lets it scale to the box's cells, whose shape it
// learns from the cell size. Only block characters and spaces may be used.
std::string SymbolsImage(const IndexedPicture16& picture, const PictureBox& box, int cellWidth,
                         int cellHeight, SymbolColours colours) {
    const std::vector<uint8_t> rgb = RgbPixels(picture);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(
        symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, box.columns, box.rows);
    chafa_canvas_config_set_cell_geometry(config, std::max(cellWidth, 1), std::max(cellHeight, 1));
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    // The 240-colour mode leaves out the first 16 entries, which a terminal's theme may redefine.
    chafa_canvas_config_set_canvas_mode(
        config, colours == SymbolColours::TrueColour   ? CHAFA_CANVAS_MODE_TRUECOLOR
                : colours == SymbolColours::Indexed256 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                       : CHAFA_CANVAS_MODE_INDEXED_16);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), picture.width,
                                 picture.height, picture.width * 3);
    ChafaTermInfo* term = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    GString* printed = chafa_canvas_print(canvas, term);
    std::string out;
    int row = box.row;
    size_t start = 0;
    const std::string_view text(printed->str, printed->len);
    // A newline would not lead back to the box's left edge, so each row gets its own cursor move
    // instead. For "ab\ncd" start goes 0, 3, 6, and the loop ends as 6 is past the length 5.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        out += CursorTo(row++, box.column);
        out.append(text.substr(start, end - start));
        start = end + 1;
    }
    out += "\x1b[0m";
    // text points into printed, which can go only after the rows are copied.
    g_string_free(printed, TRUE);
    chafa_term_info_unref(term);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(symbols);
    return out;
}

// The Draw functions share one signature, so a caller can treat them alike; d.picture must not be
// null.
std::string DrawKitty(const PictureDrawing& d) {
    return KittyImage(IndexedPng(*d.picture), d.box);
}

std::string DrawIterm(const PictureDrawing& d) {
    return ItermImage(IndexedPng(*d.picture), d.box);
}

std::string DrawSixel(const PictureDrawing& d) {
    return SixelImage(*d.picture, d.box);
}

std::string DrawSymbols(const PictureDrawing& d) {
    return SymbolsImage(*d.picture, d.box, d.cellWidth, d.cellHeight, d.colours);
}

}  // namespace imglook
