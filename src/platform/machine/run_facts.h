// What inspect/ and display/ read and keep of the run's state, without the
// state record itself.
#pragma once

#include <string_view>

#include "platform/machine/mode_choice.h"

namespace imglook {

struct PcxHeader;

// The command tail, as the process received it.
std::string_view CommandLine();

// The header of the file this run shows.
const PcxHeader& ImageHeader();
void KeepImageHeader(const PcxHeader& header);

// How IMGLOOK_MODE chooses the mode that shows the file.
ModeChoice ModeChoiceOfRun();

}  // namespace imglook
