// A whole headless run from arbitrary file bytes: the report, the display and
// the end, on the emulated screen, adapter and keyboard.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = imglook::fuzz::ScratchFolder() + "/F.PCX";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
    const int status = imglook::fuzz::RunHeadless(" " + path, "ab");
    if (status != 0) std::abort();  // a readable file never fails
    return 0;
}
