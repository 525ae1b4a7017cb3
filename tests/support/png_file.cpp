/*
 * Decodes PNGs through libpng so that tests can compare pixels, from a file or from bytes in
 * memory, and can also report how a PNG stores them. Both sources go through one decoding routine,
 * which differs only in where libpng gets its bytes. libpng signals an error by jumping back to
 * the setjmp point, where the result is replaced by a default one, so callers get an empty value
 * instead of an exception. The base64 decoder turns text into bytes of the kind the in-memory path
 * takes.
 */
#include "support/png_file.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace imglook::test {

namespace {

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

// png_error does not return: it jumps to the setjmp in Decode, so the copy below it runs only when
// length bytes are left.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->at + length > reader->bytes->size()) png_error(png, "short PNG");
    std::copy_n(reader->bytes->data() + reader->at, length, out);
    reader->at += length;
}

// Reads from file when it is not null, otherwise from memory; closing the file stays with the
// caller.
RgbImage Decode(std::FILE* file, MemoryReader* memory) {
    RgbImage image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        if (file != nullptr)
            png_init_io(png, file);
        else
            png_set_read_fn(png, memory, ReadFromMemory);
        png_read_info(png, info);
        // Whatever the colour type, these requests lead to three 8-bit channels; alpha is dropped,
        // not blended. They must come before png_read_update_info, which makes the row layout
        // match the width * 3 bytes given to each row below.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        image.width = static_cast<int>(png_get_image_width(png, info));
        image.height = static_cast<int>(png_get_image_height(png, info));
        image.rgb.resize(static_cast<size_t>(image.width * image.height * 3));
        for (int y = 0; y < image.height; ++y) {
            png_read_row(png, image.rgb.data() + static_cast<size_t>(y * image.width * 3), nullptr);
        }
    } else {
        image = RgbImage{};
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

}  // namespace

RgbImage ReadPng(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    RgbImage image = Decode(file, nullptr);
    std::fclose(file);
    return image;
}

PngFormat ReadPngFormat(const std::string& path) {
    PngFormat format;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return format;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        // This stops before the pixel data, since the header and the palette precede it, so damage
        // further on does not show here.
        png_read_info(png, info);
        format.bitDepth = png_get_bit_depth(png, info);
        format.colorType = png_get_color_type(png, info);
        png_colorp colours = nullptr;
        int count = 0;
        // The colours belong to info, so they are copied before it is destroyed; without a palette
        // the call gives 0 and the vector stays empty.
        if (png_get_PLTE(png, info, &colours, &count) != 0) {
            for (int i = 0; i < count; ++i) {
                format.palette.insert(format.palette.end(),
                                      {colours[i].red, colours[i].green, colours[i].blue});
            }
        }
    } else {
        format = PngFormat{};
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return format;
}

RgbImage DecodePng(const std::vector<uint8_t>& bytes) {
    MemoryReader reader{&bytes};
    return Decode(nullptr, &reader);
}

// Characters outside the alphabet, such as line breaks and the = padding, are skipped, and fewer
// than 8 bits left at the end are dropped. For "TWE=", T and W give 12 bits, so 0x4D goes out and
// 4 stay; E makes 10, so 0x61 goes out and 2 are dropped.
std::vector<uint8_t> DecodeBase64(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            continue;
        bits = bits << 6 | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count & 0xFF));
        }
    }
    return out;
}

}  // namespace imglook::test
