// Writes the bundled sample pictures into the folder named on the command line.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "pcx_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    mkdir(folder.c_str(), 0755);
    const bool ok =
        imglook::WriteBytesToFile(folder + "/testcard.pcx", imglook::TestCardFile(480)) &&
        imglook::WriteBytesToFile(folder + "/testcard350.pcx", imglook::TestCardFile(350));
    if (!ok) std::perror("make_samples");
    return ok ? 0 : 1;
}
