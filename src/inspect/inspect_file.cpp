/*
 * Drives a run from the file name to the finished display. InspectFile reads the first 128 bytes
 * and decides between the pages of a DCX file and a single picture; ShowPcxPicture then checks the
 * header, prints the report, waits for a key and calls ShowImage. The file is closed before that
 * wait, and ShowImage opens it again for the image data.
 */
#include "inspect/inspect_file.h"

#include <array>
#include <cstdio>
#include <string>

#include "command/command_tail.h"
#include "display/show_image.h"
#include "inspect/dcx_pages.h"
#include "platform/machine/console.h"
#include "platform/machine/failure.h"
#include "platform/machine/file_access.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/run_facts.h"

namespace imglook {
namespace {

constexpr uint8_t kPcxManufacturer = 10;
constexpr std::string_view kNotPcxFile = "This is not a PCX file!";

// Three characters hold the two digits of the largest byte, FF, and the terminator; the PCX code
// 10 prints as A.
std::string HexDigits(uint8_t value) {
    std::array<char, 3> text{};
    std::snprintf(text.data(), text.size(), "%X", value);
    return text.data();
}

void PrintLabelled(const char* label, int16_t value) {
    PrintText(label, PrintEnding::ZoneAdvance);
    PrintInteger(value, PrintEnding::EndOfLine);
}

void PrintLabelledPair(const char* label, int16_t first, int16_t second) {
    PrintText(label, PrintEnding::ZoneAdvance);
    PrintInteger(first, PrintEnding::ZoneAdvance);
    PrintInteger(second, PrintEnding::EndOfLine);
}

}  // namespace

// Leaves the file and the stored header alone, so it depends on nothing but its arguments and the
// cursor position.
void PrintHeaderReport(const PcxHeader& h, const std::string& name) {
    PrintText("File: ", PrintEnding::NoAdvance);
    PrintText(name, PrintEnding::EndOfLine);
    PrintText("Manufacturer code: ", PrintEnding::ZoneAdvance);
    PrintText(HexDigits(h.manufacturer), PrintEnding::EndOfLine);
    PrintLabelled("Version number: ", h.version);
    PrintLabelled("Encoding number: ", h.encoding);
    PrintLabelled("Bits per Pixel: ", h.bitsPerPixel);
    PrintLabelledPair("Xmin, Ymin: ", h.xMin, h.yMin);
    PrintLabelledPair("Xmax, Ymax: ", h.xMax, h.yMax);
    PrintLabelledPair("Resolutions Horizonal, Vertical: ", h.hRes, h.vRes);
    PrintText("Palette values: ", PrintEnding::NoAdvance);
    for (size_t i = 0; i < h.colorMap.size(); ++i) {
        // The line ends after the last of the 48 values, so the next label starts on a fresh line.
        const bool last = i + 1 == h.colorMap.size();
        PrintInteger(h.colorMap[i], last ? PrintEnding::EndOfLine : PrintEnding::NoAdvance);
    }
    PrintLabelled("Reserved: ", h.reserved);
    PrintLabelled("Number of color planes: ", h.colorPlanes);
    PrintLabelled("Bytes per line: ", h.bytesPerLine);
    PrintLabelled("Palette type: ", h.paletteType);
}

void ShowPcxPicture(const PcxHeader& header, const std::string& name, std::string_view why) {
    // Kept before the check and before ShowImage, which fetches the header through ImageHeader
    // instead of taking an argument.
    KeepImageHeader(header);
    if (header.manufacturer != kPcxManufacturer) {
        PrintText(kNotPcxFile, PrintEnding::EndOfLine);
        // Control must not return from here, or a refused file would go on to be reported and
        // shown.
        EndRefused(RunOutcome::NotPcxFile, kNotPcxFile, why);
    }
    ClearScreen();
    PrintHeaderReport(header, name);
    CloseFile(CallSite::InspectClose);
    PrintText("Hit a key to display the file....", PrintEnding::EndOfLine);
    std::string key;
    while (key.empty()) key = PollKey();
    ShowImage();
}

void InspectFile() {
    const std::string name = CommandTail();
    OpenBinaryFile(name, CallSite::InspectOpen);
    std::array<uint8_t, kHeaderSize> bytes{};
    ReadBytes(bytes, CallSite::InspectRead);
    // Why a DCX file that the run does not show page by page is refused.
    std::string why;
    if (IsDcx(bytes)) {
        // This moves the file position, which does no harm to the header: its bytes are already in
        // memory.
        const std::vector<uint32_t> pages = ReadDcxTable();
        if (!pages.empty() && ModeChoiceOfRun() == ModeChoice::Fit) {
            ShowDcxPages(pages, name);
            // Must end the run here, or the DCX table would be taken for a PCX header below.
            EndRun();
        }
        if (ModeChoiceOfRun() == ModeChoice::Header) why = DcxNote(pages.size());
    }
    // A DCX file that gets this far is refused, because its first byte is B1h (177), the low byte
    // of kDcxMagic, and not 10; why then carries the explanation, if there is one.
    ShowPcxPicture(HeaderFromBytes(bytes), name, why);
    EndRun();
}

}  // namespace imglook
