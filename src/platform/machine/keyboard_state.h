// What the keyboard keeps for a run: bytes read ahead of the keys.
#pragma once

#include <cstdint>
#include <vector>

namespace imglook {

struct KeyboardState {
    std::vector<uint8_t> pending;  // bytes read from the terminal, not yet a key
    int64_t lastByteNs = 0;        // when the last of them came, on the wait's clock
    bool streamChecked = false;    // redirected input was looked at for whether it can be read
};

// The run's keyboard (kept by keyboard.cpp).
KeyboardState& Keyboard();

// A new run: nothing read ahead.
void ResetKeyboard();

}  // namespace imglook
