// Preloaded into the program by tests: a device or FIFO that delivers nothing
// for kShortDeviceSilenceMs ends the run with "Device timeout", so that a test
// of it need not wait out the program's own bound.
#include "support/short_device_silence.h"

extern "C" [[gnu::visibility("default")]] const int imglook_device_silence_ms =
    imglook::test::kShortDeviceSilenceMs;
