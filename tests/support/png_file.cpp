#include "support/png_file.h"

#include <png.h>

#include <cstdio>

namespace imglook::test {

RgbImage ReadPng(const std::string& path) {
    RgbImage image;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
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
    std::fclose(file);
    return image;
}

}  // namespace imglook::test
