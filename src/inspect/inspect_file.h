// The inspection run: the header report, the key, and the hand-over to the
// display.
#pragma once

#include <string>

#include "pcx/pcx_header.h"

namespace imglook {

// Prints every field of the header but the filler, labelled, from the cursor on.
void PrintHeaderReport(const PcxHeader& header, const std::string& name);

// The program's entry: reads the header of the named file, reports it, waits
// for a key, shows the picture and ends the run.
void InspectFile();

}  // namespace imglook
