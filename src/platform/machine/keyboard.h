// The keyboard: a raw terminal, where an escape sequence is one key, or
// redirected standard input, where each key wait takes one byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace imglook {

enum class KeyboardRead : uint8_t { Bytes, Nothing, Gone };

// The one reader of the keyboard terminal, for the keys and the terminal
// query alike: appends what it has to bytes, waiting up to timeoutMs for
// something. Gone when the terminal has gone away or cannot be read.
KeyboardRead ReadKeyboard(std::string& bytes, int timeoutMs);

// Keeps bytes that arrived meanwhile (keys typed during the terminal query,
// or while a device is waited for) for the key waits, behind those already
// waiting, up to the keyboard's buffer (key_buffer.h); the rest is discarded.
void KeepKeys(std::string_view bytes);

// Takes one key; nothing is echoed. Waits for it without waking up, until a
// signal or the screen's next drawing (a resize settled) needs the caller:
// then, as for a reply to the query, the empty text. At the end of
// redirected input the run ends normally. Defined in
// platform/session/key_waits.cpp: the screen is brought up to date first.
std::string PollKey();

// Drops every key typed so far.
void DiscardTypeAhead();

}  // namespace imglook
