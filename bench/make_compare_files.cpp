// Writes the pictures that bench/compare times into the folder named on the
// command line: photo.pcx, a dithered 640x480 photograph, and one.pcx, a
// picture of one pixel.
#include <cstdio>
#include <string>

#include "pcx_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_compare_files FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    imglook::PcxHeader photo = imglook::StandardHeader(480);
    photo.colorMap = imglook::PhotoColorMap();
    // One pixel: the smallest picture a header can describe, 2 bytes a plane.
    imglook::PcxHeader one = imglook::StandardHeader(480);
    one.xMax = 0;
    one.yMax = 0;
    one.bytesPerLine = 2;
    imglook::IndexedPicture pixel{16, 1, std::vector<uint8_t>(16, 9)};
    const bool ok =
        imglook::WriteBytesToFile(
            folder + "/photo.pcx",
            imglook::PcxFileBytes(photo, imglook::EncodePlanes(imglook::DitheredPhoto(480)))) &&
        imglook::WriteBytesToFile(folder + "/one.pcx",
                                  imglook::PcxFileBytes(one, imglook::EncodePlanes(pixel)));
    if (!ok) std::perror("make_compare_files");
    return ok ? 0 : 1;
}
