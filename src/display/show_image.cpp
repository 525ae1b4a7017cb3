#include "display/show_image.h"

#include <string>

#include "command/command_tail.h"
#include "display/decode_image.h"
#include "display/display_mode.h"
#include "platform/machine/adapter.h"
#include "platform/machine/console.h"
#include "platform/machine/file_access.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/run_facts.h"

namespace imglook {

void ShowImage() {
    DisplayTables tables;
    OpenBinaryFile(CommandTail(), CallSite::ShowOpen);
    ClearScreen();
    if (!SetUpDisplay(ImageHeader(), tables)) {
        CloseFile(CallSite::ShowClose);
        return;
    }
    SeekFile(129, CallSite::ShowSeek);  // the first byte behind the header
    DecodeImage();
    SetMapMask(kAllPlanes);
    CloseFile(CallSite::ShowClose);
    std::string key;
    while (key.empty()) key = PollKey();
    SetVideoMode(VideoMode::Text80x25);
    ClearScreen();
}

}  // namespace imglook
