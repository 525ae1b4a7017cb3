// The keyboard: a raw terminal, where an escape sequence is one key, or
// redirected standard input, where each key wait takes one byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace imglook {

struct KeyboardState {
    std::vector<uint8_t> pending;  // bytes read from the terminal, not yet a key
    int64_t lastByteNs = 0;        // when the last of them came, on the wait's clock
    bool streamChecked = false;    // redirected input was looked at for whether it can be read
};

// The run's keyboard (kept with the run's state).
KeyboardState& Keyboard();

enum class KeyboardRead : uint8_t { Bytes, Nothing, Gone };

// The one reader of the keyboard terminal, for the keys and the terminal
// query alike: appends what it has to bytes, waiting up to timeoutMs for
// something. Gone when the terminal has gone away or cannot be read.
KeyboardRead ReadKeyboard(std::string& bytes, int timeoutMs);

// Keeps bytes that arrived meanwhile (keys typed during the terminal query)
// for the key waits, behind those already waiting.
void KeepKeys(std::string_view bytes);

// Takes one key; nothing is echoed. Waits for it without waking up, until a
// signal or the screen's next drawing (a resize settled) needs the caller:
// then, as for a reply to the query, the empty text. At the end of
// redirected input the run ends normally.
std::string PollKey();

// Drops every key typed so far.
void DiscardTypeAhead();

// Waits for one key without ending the run at the end of input; for the
// failure prompt.
void AwaitPromptKey();

}  // namespace imglook
