#include "display/show_image.h"

#include <string>

#include "command/command_tail.h"
#include "display/decode_image.h"
#include "display/display_mode.h"
#include "display/fit_decoder.h"
#include "display/fit_display.h"
#include "display/layout_note.h"
#include "display/pixel_layout.h"
#include "pcx/pcx_header.h"
#include "platform/machine/adapter.h"
#include "platform/machine/console.h"
#include "platform/machine/failure.h"
#include "platform/machine/file_access.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/run_facts.h"

namespace imglook {
namespace {

// The file position (counted from 1) of the first byte behind the header,
// from the page's start in a DCX file.
constexpr int32_t kImageDataPosition = kHeaderSize + 1;

}  // namespace

void ShowImage() {
    DisplayTables tables;
    OpenBinaryFile(CommandTail(), CallSite::ShowOpen);
    // A DCX page reads as a file of the page's length.
    EndReadsAt(PageOfRun().end);
    ClearScreen();
    const PcxHeader& header = ImageHeader();
    const std::string note = LayoutNote(header, ModeChoiceOfRun());
    // Under fit, a file in a layout that can be decoded is shown in it.
    const std::optional<PixelLayout> layout =
        ModeChoiceOfRun() == ModeChoice::Fit ? DecodableLayout(header) : std::nullopt;
    if (layout) {
        SetUpFitDisplay(header, *layout);
    } else if (!SetUpDisplay(header, tables)) {
        // The note says why, in the refusal's one line.
        CloseFile(CallSite::ShowClose);
        EndRefused(RunOutcome::CannotDisplay, kCannotDisplay, note);
    }
    NoteAfterRun(note);
    // The first byte behind the header (of the page shown, in a DCX file).
    SeekFile(static_cast<int32_t>(PageOfRun().start + kImageDataPosition), CallSite::ShowSeek);
    if (layout) {
        DecodeFitImage(header, *layout);
    } else {
        DecodeImage();
    }
    SetMapMask(kAllPlanes);
    CloseFile(CallSite::ShowClose);
    std::string key;
    while (key.empty()) key = PollKey();
    SetVideoMode(VideoMode::Text80x25);
    ClearScreen();
}

}  // namespace imglook
