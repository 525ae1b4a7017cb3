// A whole headless run from arbitrary file bytes: the report, the display and
// the end, on the emulated screen, adapter and keyboard.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/machine/mode_choice_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = imglook::fuzz::ScratchFolder() + "/F.PCX";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
    // The header's last byte is filler, which the program never reads: it
    // picks the IMGLOOK_MODE choice, so that most inputs reach the decoder.
    const auto choice = size >= 128
                            ? imglook::kModeChoices[data[127] % imglook::kModeChoices.size()].choice
                            : imglook::ModeChoice::Header;
    const int status = imglook::fuzz::RunHeadless(" " + path, "ab", choice);
    // A readable file never fails: it is shown, or refused as no PCX file or
    // one the mode cannot show; but a DCX file whose table names no page ends
    // with "Bad record number" (1).
    const bool dcx =
        size >= 4 && data[0] == 0xB1 && data[1] == 0x68 && data[2] == 0xDE && data[3] == 0x3A;
    if (status != 0 && status != 2 && status != 3 && !(dcx && status == 1)) std::abort();
    return 0;
}
