// What the run was given and what it found, as inspect/ and display/ read and
// keep it: the command tail, the file's header, the mode choice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pcx/pcx_header.h"
#include "platform/machine/mode_choice.h"

namespace imglook {

// Where the PCX picture shown lies in the file: the whole file, or one page
// of a DCX file.
struct PcxPage {
    int64_t start = 0;  // the header's offset
    int64_t end = -1;   // the offset of what follows it; -1: the file's end
};

// The command tail, as the process received it.
std::string_view CommandLine();

// The header of the file this run shows.
const PcxHeader& ImageHeader();
void KeepImageHeader(const PcxHeader& header);

// Where the header of the picture shown lies, and what follows it.
const PcxPage& PageOfRun();
void KeepPage(const PcxPage& page);

// How IMGLOOK_MODE chooses the mode that shows the file.
ModeChoice ModeChoiceOfRun();

}  // namespace imglook
