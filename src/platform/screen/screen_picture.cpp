/*
 * Copies the emulated adapter's screen out as a ScreenPicture, either as palette indexes with
 * their colours or as direct RGB.
 */
#include "platform/screen/screen_picture.h"

#include <algorithm>

#include "platform/machine/adapter_state.h"

namespace imglook {

ScreenPicture CurrentPicture(const DisplayAdapter& a) {
    ScreenPicture picture;
    picture.width = ModeFacts(a.mode).width;
    picture.height = ModeFacts(a.mode).height;
    picture.indexes = IndexedScreen(a);
    if (ModeFacts(a.mode).memory == VideoMemory::Rgb) {
        picture.rgb = DirectScreen(a);
        // An RGB mode has no palette to give, so the loop below is skipped.
        picture.colours = 0;
        return picture;
    }
    picture.colours = std::min(ModeFacts(a.mode).colours, kDacSize);
    for (int i = 0; i < picture.colours; ++i) {
        picture.palette[static_cast<size_t>(i)] = ShownColour(a, i);
    }
    return picture;
}

}  // namespace imglook
