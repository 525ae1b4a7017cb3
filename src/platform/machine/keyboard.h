// The keyboard: a raw terminal, where an escape sequence is one key, or
// redirected standard input, where each key wait takes one byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace imglook {

struct Keyboard {
    int fd = -1;
    bool isTerminal = false;
    std::vector<uint8_t> pending;  // bytes read from the terminal, not yet a key
};

// One key decoded from the front of the terminal's bytes. consumed is 0 when
// the bytes so far may be the start of a longer sequence.
struct DecodedKey {
    size_t consumed = 0;
    std::string text;    // empty for a reply
    bool reply = false;  // a reply to the terminal query, whenever it came: no key
};

// Decodes the first key of bytes. A cursor, editing or function key sequence
// gives NUL and its PC scan code, any other sequence NUL and 0, a lone ESC 27;
// a character in UTF-8 is one key, its first byte. A reply to the terminal
// query is no key. With complete set, no more bytes are coming, so a partial
// sequence ends here.
DecodedKey DecodeKey(std::span<const uint8_t> bytes, bool complete);

// Takes one key if one is waiting (the empty text if none); nothing is echoed.
// At the end of redirected input the run ends normally.
std::string PollKey();

// Drops every key typed so far.
void DiscardTypeAhead();

// Waits for one key without ending the run at the end of input; for the
// failure prompt.
void AwaitPromptKey();

}  // namespace imglook
