#include "platform/machine/run_facts.h"

namespace imglook {

std::string_view CommandLine() {
    return Facts().commandLine;
}

const PcxHeader& ImageHeader() {
    return Facts().header;
}

void KeepImageHeader(const PcxHeader& header) {
    Facts().header = header;
}

ModeChoice ModeChoiceOfRun() {
    return Facts().modeChoice;
}

}  // namespace imglook
