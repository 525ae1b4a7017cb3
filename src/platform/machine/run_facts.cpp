/*
 * Holds the run's facts in one shared object that the Keep functions overwrite and the getters
 * read.
 */
#include "platform/machine/run_facts.h"

#include "platform/machine/run_facts_state.h"

namespace imglook {

RunFacts& Facts() {
    static RunFacts state;
    return state;
}

void ResetFacts() {
    // Assigns in place: references handed out earlier now read defaults, while an earlier
    // CommandLine view must not be used.
    Facts() = RunFacts{};
}

std::string_view CommandLine() {
    return Facts().commandLine;
}

const PcxHeader& ImageHeader() {
    return Facts().header;
}

void KeepImageHeader(const PcxHeader& header) {
    Facts().header = header;
}

const PcxPage& PageOfRun() {
    return Facts().page;
}

void KeepPage(const PcxPage& page) {
    Facts().page = page;
}

ModeChoice ModeChoiceOfRun() {
    return Facts().modeChoice;
}

}  // namespace imglook
