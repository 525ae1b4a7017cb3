/*
 * Encodes the current graphics screen as a PNG and writes it to the path in PresenterState,
 * leaving the outcome in that state's flags.
 */
#include "platform/screen/snapshot.h"

#include "platform/machine/adapter_state.h"
#include "platform/machine/file_state.h"
#include "platform/os/libraries.h"
#include "platform/os/output_channel.h"
#include "platform/os/replace_file.h"
#include "platform/os/terminal_settings.h"
#include "platform/screen/screen_picture.h"
#include "render/png_writer.h"
#include "util/utf8.h"

namespace imglook {

void TakeSnapshot(PresenterState& s) {
    if (s.snapshotPath.empty() || s.snapshotTaken) return;
    // Set before the attempt, so a failed snapshot is told once and not tried again at the next
    // call.
    s.snapshotTaken = true;
    std::string loadProblem;
    const PngFunctions* libpng = Libpng(&loadProblem);
    const IndexedPngResult png = IndexedPng(CurrentPicture(Adapter()), libpng);
    // Kept before the file is written, so the forms have it even when ReplaceFile fails.
    if (png.failure == PngFailure::None) s.png = png.bytes;  // as kitty and iTerm2 are sent
    std::string reason = png.failure == PngFailure::NoLibrary ? loadProblem : png.reason;
    if (png.failure != PngFailure::None ||
        !ReplaceFile(s.snapshotPath, png.bytes, OpenedFile(), reason)) {
        s.snapshotFailed = true;
        TellUser("imglook: cannot write snapshot " +
                 PrintableText(s.snapshotPath, Session().utf8Terminal) + ": " + reason + "\n");
        return;
    }
    s.snapshotWritten = true;
}

}  // namespace imglook
