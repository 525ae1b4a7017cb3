#include "platform/machine/key_decoding.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/os/terminal_replies.h"
#include "util/utf8.h"

namespace imglook {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxSequence = 32;

std::string ExtendedKey(uint8_t scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

// Scan codes of ESC [ n ~ sequences, by n.
uint8_t TildeKeyCode(int n) {
    constexpr std::array<std::pair<int, uint8_t>, 20> kCodes{{
        {1, 0x47},  {2, 0x52},  {3, 0x53},  {4, 0x4F},  {5, 0x49},  {6, 0x51},  {7, 0x47},
        {8, 0x4F},  {11, 0x3B}, {12, 0x3C}, {13, 0x3D}, {14, 0x3E}, {15, 0x3F}, {17, 0x40},
        {18, 0x41}, {19, 0x42}, {20, 0x43}, {21, 0x44}, {23, 0x85}, {24, 0x86},
    }};
    for (const auto& [number, code] : kCodes) {
        if (number == n) return code;
    }
    return 0;
}

// Scan codes of sequences ending in a letter (ESC [ A, ESC O P, ...).
uint8_t LetterKeyCode(uint8_t final) {
    constexpr std::array<std::pair<uint8_t, uint8_t>, 10> kCodes{{
        {'A', 0x48},
        {'B', 0x50},
        {'C', 0x4D},
        {'D', 0x4B},
        {'H', 0x47},
        {'F', 0x4F},
        {'P', 0x3B},
        {'Q', 0x3C},
        {'R', 0x3D},
        {'S', 0x3E},
    }};
    for (const auto& [letter, code] : kCodes) {
        if (letter == final) return code;
    }
    return 0;
}

// The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E.
DecodedKey DecodeLinuxFunctionKey(std::span<const uint8_t> bytes, bool complete) {
    if (bytes.size() == 3) return complete ? DecodedKey{3, ExtendedKey(0)} : DecodedKey{};
    const uint8_t f = bytes[3];
    const uint8_t code = f >= 'A' && f <= 'E' ? static_cast<uint8_t>(0x3B + (f - 'A')) : 0;
    return {4, ExtendedKey(code)};
}

// What the bytes of a CSI before its final byte have said so far.
struct CsiParameters {
    int firstNumber = 0;
    bool inFirst = true;
    bool plain = true;  // only digits and ';' so far
};

// Takes a parameter or intermediate byte; false for a byte that belongs to
// no sequence.
bool TakeCsiByte(CsiParameters& p, uint8_t b) {
    if (b >= '0' && b <= '9') {
        if (p.inFirst && p.firstNumber < 1000) p.firstNumber = p.firstNumber * 10 + (b - '0');
    } else if (b == ';') {
        p.inFirst = false;
    } else if (b >= 0x20 && b <= 0x3F) {
        p.plain = false;
    } else {
        return false;
    }
    return true;
}

// The scan code of a CSI with parameters p that ends in final; 0 for any
// other sequence.
uint8_t CsiKeyCode(const CsiParameters& p, uint8_t final) {
    if (!p.plain) return 0;
    return final == '~' ? TildeKeyCode(p.firstNumber) : LetterKeyCode(final);
}

// ESC [ parameters intermediates final.
DecodedKey DecodeCsi(std::span<const uint8_t> bytes, bool complete) {
    if (bytes.size() >= 3 && bytes[2] == '[') return DecodeLinuxFunctionKey(bytes, complete);
    CsiParameters parameters;
    for (size_t i = 2; i < bytes.size(); ++i) {
        if (i >= kMaxSequence) return {i, ExtendedKey(0)};
        const uint8_t b = bytes[i];
        if (b >= 0x40 && b <= 0x7E) return {i + 1, ExtendedKey(CsiKeyCode(parameters, b))};
        // broken off by a byte that belongs to no sequence
        if (!TakeCsiByte(parameters, b)) return {i, ExtendedKey(0)};
    }
    return complete ? DecodedKey{bytes.size(), ExtendedKey(0)} : DecodedKey{};
}

// A character in UTF-8 is one key, its first byte; a broken one ends where
// it breaks.
DecodedKey DecodeCharacter(std::span<const uint8_t> bytes, bool complete) {
    const Utf8Start start = StartOfCharacter(bytes);
    const std::string key(1, static_cast<char>(bytes[0]));
    if (start.fitting == bytes.size() && start.fitting < start.length && !complete) return {};
    return {std::max<size_t>(start.fitting, 1), key};
}

// ESC O final.
DecodedKey DecodeSs3(std::span<const uint8_t> bytes, bool complete) {
    if (bytes.size() == 2) return complete ? DecodedKey{2, ExtendedKey(0)} : DecodedKey{};
    const uint8_t final = bytes[2];
    if (final < 0x40 || final > 0x7E) return {2, ExtendedKey(0)};
    return {3, ExtendedKey(LetterKeyCode(final))};
}

// Alt with a character: ESC and the whole character in UTF-8, one key.
DecodedKey DecodeAltCharacter(std::span<const uint8_t> bytes, bool complete) {
    const std::span<const uint8_t> character = bytes.subspan(1);
    const Utf8Start start = StartOfCharacter(character);
    if (start.fitting == character.size() && start.fitting < start.length && !complete) return {};
    return {1 + std::max<size_t>(start.fitting, 1), ExtendedKey(0)};
}

// Alt with a cursor, editing or function key as rxvt sends it: ESC before the
// key's own sequence, one key, that key. ESC before anything else is a key
// of its own.
DecodedKey DecodeAltSequence(std::span<const uint8_t> bytes, bool complete) {
    if (bytes.size() == 2) return complete ? DecodedKey{1, "\x1b"} : DecodedKey{};
    const std::span<const uint8_t> key = bytes.subspan(1);
    if (key[1] != '[' && key[1] != 'O') return {1, "\x1b"};
    DecodedKey decoded = key[1] == '[' ? DecodeCsi(key, complete) : DecodeSs3(key, complete);
    if (decoded.consumed != 0) ++decoded.consumed;
    return decoded;
}

}  // namespace

DecodedKey DecodeKey(std::span<const uint8_t> bytes, bool complete) {
    if (bytes.empty()) return {};
    if (bytes[0] != kEsc) return DecodeCharacter(bytes, complete);
    const std::string_view text = TextOf(bytes);
    const long reply = ReplyLength(text);
    if (reply > 0) return {static_cast<size_t>(reply), "", true};
    if (reply < 0 && !complete) return {};
    // A reply cut off for good: what came of it is no key either.
    if (reply < 0 && ReplyBegun(text)) return {bytes.size(), "", true};
    if (bytes.size() == 1) return complete ? DecodedKey{1, "\x1b"} : DecodedKey{};
    const uint8_t second = bytes[1];
    if (second == kEsc) return DecodeAltSequence(bytes, complete);
    if (second == '[') return DecodeCsi(bytes, complete);
    if (second == 'O') return DecodeSs3(bytes, complete);
    return DecodeAltCharacter(bytes, complete);
}

}  // namespace imglook
