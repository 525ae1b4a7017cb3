#include "platform/call_site.h"

#include <array>
#include <cstddef>

namespace imglook {
namespace {

// One row per call site, in the order of CallSite. The segment stands for the
// routine, the offset for the point just behind the failing operation.
constexpr std::array<FailureLocation, static_cast<std::size_t>(CallSite::Count)> kLocations{{
    {0x1A2F, 0x0031},  // InspectOpen: InspectFile opens the named file
    {0x1A2F, 0x0057},  // InspectRead: InspectFile reads the header
    {0x1A2F, 0x01C4},  // InspectClose: InspectFile closes the file after the report
    {0x1C03, 0x0012},  // KeyboardRead: a key wait reads standard input
    {0x1C03, 0x00A0},  // Memory: no memory for a record, table or text
    {0x1B4E, 0x0029},  // ShowOpen: ShowImage opens the file again
    {0x1B4E, 0x00B3},  // ShowSeek: ShowImage moves behind the header
    {0x1B4E, 0x0112},  // DecodeRead: DecodeImage reads image data
    {0x1B4E, 0x0168},  // ShowClose: ShowImage closes the file after the picture
    {0x1B4E, 0x0061},  // GraphicsModeSwitch: SetUpDisplay switches to graphics
    {0x1B4E, 0x0094},  // PaletteLoad: SetUpDisplay loads the palette
    {0x1B4E, 0x019E},  // TextModeSwitch: ShowImage returns to text mode
    {0x1C03, 0x00D7},  // EndRestore: the end of the run restores the display
}};

}  // namespace

FailureLocation LocationOf(CallSite site) {
    return kLocations[static_cast<std::size_t>(site)];
}

}  // namespace imglook
