// What the run's facts module keeps: the command tail, the header found, the
// mode choice.
#pragma once

#include <string>

#include "pcx/pcx_header.h"
#include "platform/machine/mode_choice.h"
#include "platform/machine/run_facts.h"

namespace imglook {

struct RunFacts {
    std::string commandLine;  // the command tail, as the process received it
    PcxHeader header;
    PcxPage page;
    ModeChoice modeChoice = ModeChoice::Header;  // IMGLOOK_MODE
};

// The run's facts (kept by run_facts.cpp).
RunFacts& Facts();

// A new run: nothing given, nothing found.
void ResetFacts();

}  // namespace imglook
