// The name checks and the case-insensitive resolver on arbitrary names,
// inside a scratch folder that holds a few files, folders and links.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"

namespace {

void Populate(const std::string& folder) {
    const std::string sub = folder + "/Pics";
    mkdir(sub.c_str(), 0700);
    for (const char* name : {"/Pics/card.pcx", "/Pics/CARD.PCX", "/a.pcx", "/Mixed Case.Pcx"}) {
        std::FILE* f = std::fopen((folder + name).c_str(), "wb");
        if (f != nullptr) {
            std::fputs("\x0a\x05\x01\x01", f);
            std::fclose(f);
        }
    }
    symlink("loop", (folder + "/loop").c_str());
    symlink("Pics", (folder + "/link").c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int home = [] {
        Populate(imglook::fuzz::ScratchFolder());
        return open(".", O_RDONLY | O_DIRECTORY);
    }();
    std::string name(reinterpret_cast<const char*>(data), size);
    // Stay inside the scratch folder: no absolute names, no way up, no
    // blocking devices.
    const size_t start = name.find_first_not_of(' ');
    if (start != std::string::npos && name[start] == '/') return 0;
    if (name.find("..") != std::string::npos) return 0;
    // Relative names start from the scratch folder; the fuzzer's own files
    // are found from its folder again afterwards.
    if (chdir(imglook::fuzz::ScratchFolder().c_str()) != 0) std::abort();
    const int status = imglook::fuzz::RunHeadless(name, "");
    if (fchdir(home) != 0) std::abort();
    // Shown, failed, or a file found and refused; never a snapshot's status.
    if (status < 0 || status > 3) std::abort();
    return 0;
}
