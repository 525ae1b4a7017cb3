// What the run was given and what it found, as inspect/ and display/ read and
// keep it: the command tail, the file's header, the mode choice.
#pragma once

#include <string>
#include <string_view>

#include "pcx/pcx_header.h"
#include "platform/machine/mode_choice.h"

namespace imglook {

// The command tail, as the process received it.
std::string_view CommandLine();

// The header of the file this run shows.
const PcxHeader& ImageHeader();
void KeepImageHeader(const PcxHeader& header);

// How IMGLOOK_MODE chooses the mode that shows the file.
ModeChoice ModeChoiceOfRun();

}  // namespace imglook
