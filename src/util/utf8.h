// Characters in UTF-8, as the keyboard and the user's terminal take them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace imglook {

// The same memory seen as bytes, and as text.
inline std::span<const uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string_view TextOf(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// How the bytes at the start of a text begin a UTF-8 character: the length of
// the character their first byte leads (0 when it leads none), and how many of
// the bytes fit it, which is less than length where the character breaks off
// or the bytes end. Overlong forms, surrogates and values past 10FFFFh lead
// no character.
struct Utf8Start {
    size_t length = 0;
    size_t fitting = 0;
};

Utf8Start StartOfCharacter(std::span<const uint8_t> bytes);

// The character at the start of a text as the user's terminal takes it: how
// many bytes it spans, and whether it is a control. Controls are C0 and DEL,
// and C1: for a terminal in UTF-8 the encoded C1 (C2 80 to C2 9F) and the
// bidirectional controls that reorder what follows (U+202A to U+202E, U+2066
// to U+2069), where a byte that is not UTF-8 is a character of its own and no
// control (the terminal shows a replacement character); else any byte 80h to
// 9Fh.
struct TerminalCharacter {
    size_t length = 0;
    bool control = false;
};

TerminalCharacter CharacterAtStart(std::span<const uint8_t> bytes, bool utf8Terminal);

// The text with each character that the user's terminal would take as a
// control written as '?', for lines that name what the user gave.
std::string PrintableText(std::string_view text, bool utf8Terminal);

}  // namespace imglook
