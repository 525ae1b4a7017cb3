// SetVideoMode (declared in platform/machine/adapter.h, for the logic).
#include "platform/machine/adapter_state.h"
#include "platform/machine/console.h"
#include "platform/screen/presenter.h"

namespace imglook {

void SetVideoMode(VideoMode mode) {
    SetAdapterMode(mode);
    TextScreenModeSwitched();
    PresentModeSwitch();
}

}  // namespace imglook
