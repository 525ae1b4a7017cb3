// What the fuzz targets share: a whole run inside the process, headless.
#pragma once

#include <string>

#include "platform/machine/mode_choice.h"

namespace imglook::fuzz {

// Runs the program on the command tail with no terminal: keys is standard
// input, standard output is collected and dropped.
int RunHeadless(const std::string& commandLine, const std::string& keys,
                ModeChoice modeChoice = ModeChoice::Header);

// A folder of this process's own, named in capitals so that the capitalised
// name finds it exactly.
const std::string& ScratchFolder();

}  // namespace imglook::fuzz
