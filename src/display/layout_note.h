// What a run says beside the picture when the file holds more than the
// display shows: its layout, and the setting that shows it.
#pragma once

#include <string>

#include "pcx/pcx_header.h"
#include "platform/machine/mode_choice.h"

namespace imglook {

// The note for standard error once the run has ended, from behind the file's
// name on; empty when the file is shown as it is. A default run notes a
// layout other than one bit in four planes, and a vertical resolution that
// names no mode; a fit run notes a layout that it cannot decode.
std::string LayoutNote(const PcxHeader& header, ModeChoice choice);

}  // namespace imglook
