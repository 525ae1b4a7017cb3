// How IMGLOOK_MODE chooses the mode that shows a file.
#pragma once

#include <cstdint>

namespace imglook {

enum class ModeChoice : uint8_t {
    Header,   // the header's vertical resolution names the mode; other values are refused
    Mode350,  // 640x350 for every file
    Mode480,  // 640x480 for every file
    Fit,      // the file's own layout in the smallest mode that holds it
};

}  // namespace imglook
