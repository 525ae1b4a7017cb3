#include "util/utf8.h"

namespace imglook {

Utf8Start StartOfCharacter(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {};
    const uint8_t lead = bytes[0];
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the range of the byte after the lead
    if (lead < 0x80) {
        length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {};
    }
    size_t fitting = 1;
    while (fitting < length && fitting < bytes.size()) {
        const uint8_t b = bytes[fitting];
        const bool fits = fitting == 1 ? b >= low && b <= high : b >= 0x80 && b <= 0xBF;
        if (!fits) break;
        ++fitting;
    }
    return {length, fitting};
}

namespace {

// The explicit bidirectional controls, which reorder the text around them in a
// terminal that applies them: the embeddings and overrides U+202A to U+202E
// (E2 80 AA to AE) and the isolates U+2066 to U+2069 (E2 81 A6 to A9). bytes
// start with a whole character of three bytes or more.
bool BidirectionalControl(std::span<const uint8_t> bytes) {
    if (bytes.size() < 3 || bytes[0] != 0xE2) return false;
    return (bytes[1] == 0x80 && bytes[2] >= 0xAA && bytes[2] <= 0xAE) ||
           (bytes[1] == 0x81 && bytes[2] >= 0xA6 && bytes[2] <= 0xA9);
}

}  // namespace

TerminalCharacter CharacterAtStart(std::span<const uint8_t> bytes, bool utf8Terminal) {
    if (bytes.empty()) return {};
    const uint8_t lead = bytes[0];
    if (lead < 0x20 || lead == 0x7F) return {1, true};
    if (lead < 0x80) return {1, false};
    if (!utf8Terminal) return {1, lead <= 0x9F};
    const Utf8Start start = StartOfCharacter(bytes);
    // A byte that is no UTF-8 is no control: the terminal shows a replacement.
    if (start.length == 0 || start.fitting < start.length) return {1, false};
    return {start.length, (lead == 0xC2 && bytes[1] <= 0x9F) || BidirectionalControl(bytes)};
}

std::string PrintableText(std::string_view text, bool utf8Terminal) {
    const std::span<const uint8_t> bytes = BytesOf(text);
    std::string printable;
    for (size_t i = 0; i < text.size();) {
        const TerminalCharacter character = CharacterAtStart(bytes.subspan(i), utf8Terminal);
        if (character.control) {
            printable += '?';
        } else {
            printable += text.substr(i, character.length);
        }
        i += character.length;
    }
    return printable;
}

}  // namespace imglook
