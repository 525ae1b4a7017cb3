// The inspection run: the header report, the key, and the hand-over to the
// display.
#pragma once

#include <string>
#include <string_view>

#include "pcx/pcx_header.h"

namespace imglook {

// Prints every field of the header but the filler, labelled, from the cursor on.
void PrintHeaderReport(const PcxHeader& header, const std::string& name);

// Keeps the header of the open file's picture and shows it: refuses it when
// it is not a PCX file's (why the refusal says, when it is known: what the
// file is instead), else clears the screen, reports it, closes the file,
// waits for a key and shows the picture.
void ShowPcxPicture(const PcxHeader& header, const std::string& name, std::string_view why = {});

// The program's entry: reads the header of the named file, reports it, waits
// for a key, shows the picture and ends the run; under IMGLOOK_MODE=fit the
// same for each page of a DCX file.
void InspectFile();

}  // namespace imglook
