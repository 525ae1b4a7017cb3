// How long a device or FIFO may deliver nothing in a run that the tests start
// with short_device_silence preloaded: the tests of a device timeout wait this
// long, not the program's own bound of 10 s.
#pragma once

namespace imglook::test {

inline constexpr int kShortDeviceSilenceMs = 2500;

}  // namespace imglook::test
