// Keys from the bytes a terminal sends: escape sequences, UTF-8 characters,
// and the replies to the program's own query, which are no keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace imglook {

// One key decoded from the front of the terminal's bytes. consumed is 0 when
// the bytes so far may be the start of a longer sequence.
struct DecodedKey {
    size_t consumed = 0;
    std::string text;    // empty for a reply
    bool reply = false;  // a reply to the terminal query, whenever it came: no key
};

// Decodes the first key of bytes. A cursor, editing or function key sequence
// gives NUL and its PC scan code, any other sequence NUL and 0, a lone ESC 27;
// a character in UTF-8 is one key, its first byte. Alt with a key is one key
// too: ESC and a whole character gives NUL and 0, ESC before a key's whole
// sequence (rxvt) that key's NUL and scan code. A reply to the terminal
// query is no key. With complete set, no more bytes are coming, so a partial
// sequence ends here.
DecodedKey DecodeKey(std::span<const uint8_t> bytes, bool complete);

}  // namespace imglook
