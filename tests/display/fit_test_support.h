// The fit routines run in the test process on a file: a header of a layout
// and a file decoded as ShowImage decodes it under IMGLOOK_MODE=fit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/fit_decoder.h"
#include "display/fit_display.h"
#include "pcx_writer.h"
#include "platform/machine/adapter.h"
#include "platform/machine/adapter_state.h"
#include "platform/machine/file_access.h"
#include "platform/machine/file_state.h"
#include "platform/machine/run_facts.h"
#include "support/run_harness.h"

namespace imglook::fit_test {

inline PcxHeader LayoutHeader(int bitsPerPixel, int planes, int width, int height,
                              int bytesPerLine) {
    PcxHeader h = StandardHeader(480);
    h.bitsPerPixel = static_cast<uint8_t>(bitsPerPixel);
    h.colorPlanes = static_cast<uint8_t>(planes);
    h.xMin = 0;
    h.yMin = 0;
    h.xMax = static_cast<int16_t>(width - 1);
    h.yMax = static_cast<int16_t>(height - 1);
    h.bytesPerLine = static_cast<int16_t>(bytesPerLine);
    return h;
}

struct Screen {
    VideoMode mode;
    std::vector<uint8_t> pixels;  // indexes, or RGB in direct colour
    int64_t position;             // of the file once decoded
};

// Sets up and decodes the file with the program's fit routines, as ShowImage does.
inline Screen DecodeFile(const std::string& path, const PcxHeader& header, PixelLayout layout) {
    std::string out;
    test::StartConsoleOnly(&out);
    KeepImageHeader(header);
    OpenBinaryFile(path, CallSite::ShowOpen);
    const VideoMode mode = SetUpFitDisplay(header, layout);
    SeekFile(129, CallSite::ShowSeek);
    DecodeFitImage(header, layout);
    Screen s{mode, {}, BinaryFileState().position};
    s.pixels = ModeFacts(mode).memory == VideoMemory::Rgb ? DirectScreen(Adapter())
                                                          : IndexedScreen(Adapter());
    CloseFileQuietly();
    return s;
}

}  // namespace imglook::fit_test
