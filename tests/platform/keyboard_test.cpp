/*
 * Checks the decoder that turns raw terminal bytes into single keys. It is given the bytes at hand
 * and whether more can follow, and returns the key's text and how many bytes it used up. Using
 * none means that it waits for more, so the tests also make sure that broken or endless input
 * still moves on.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace imglook {
namespace {

// Special keys are two characters, a zero and a code. The braces build the string by characters;
// from a C string it would end at the zero.
std::string Ext(int code) {
    return std::string{'\0', static_cast<char>(code)};
}

// complete says that no more bytes will come, so what is there must be decoded as it stands.
DecodedKey Decode(const std::string& bytes, bool complete = false) {
    return DecodeKey(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                     complete);
}

TEST(Keyboard, SequencesAreOneKey) {
    struct Case {
        std::string bytes;
        size_t consumed;
        std::string key;
    };
    // Consumed must cover the whole sequence, or its rest would be taken for further keys. Unknown
    // sequences are still one key, with code 0. An Escape followed by another Escape stands alone,
    // since the second starts a sequence of its own.
    const Case cases[] = {
        {"a", 1, "a"},
        {"\x03", 1, "\x03"},  // Ctrl-C is an ordinary key
        {"\r", 1, "\r"},
        {"\x1b[A", 3, Ext(0x48)},
        {"\x1b[B", 3, Ext(0x50)},
        {"\x1b[D", 3, Ext(0x4B)},
        {"\x1b[C", 3, Ext(0x4D)},
        {"\x1bOA", 3, Ext(0x48)},
        {"\x1b[H", 3, Ext(0x47)},
        {"\x1b[F", 3, Ext(0x4F)},
        {"\x1b[1~", 4, Ext(0x47)},
        {"\x1b[4~", 4, Ext(0x4F)},
        {"\x1b[5~", 4, Ext(0x49)},
        {"\x1b[6~", 4, Ext(0x51)},
        {"\x1b[2~", 4, Ext(0x52)},
        {"\x1b[3~", 4, Ext(0x53)},
        {"\x1bOP", 3, Ext(0x3B)},
        {"\x1bOS", 3, Ext(0x3E)},
        {"\x1b[11~", 5, Ext(0x3B)},
        {"\x1b[15~", 5, Ext(0x3F)},
        {"\x1b[21~", 5, Ext(0x44)},
        {"\x1b[23~", 5, Ext(0x85)},
        {"\x1b[24~", 5, Ext(0x86)},
        {"\x1b[[A", 4, Ext(0x3B)},
        {"\x1b[[E", 4, Ext(0x3F)},
        {"\x1b[1;5A", 6, Ext(0x48)},  // Ctrl-Up is still Up
        {"\x1b[99~", 5, Ext(0)},
        {"\x1b[<0;3;4M", 9, Ext(0)},  // a mouse report
        {"\x1b[Ax", 3, Ext(0x48)},    // the next key stays
        {"\x1bx", 2, Ext(0)},
        {"\x1b\x1b[A", 1, "\x1b"},
    };
    for (const Case& c : cases) {
        const DecodedKey k = Decode(c.bytes);
        EXPECT_EQ(k.consumed, c.consumed) << testing::PrintToString(c.bytes);
        EXPECT_EQ(k.text, c.key) << testing::PrintToString(c.bytes);
    }
}

TEST(Keyboard, PartialSequencesWaitUnlessComplete) {
    // A lone Escape may be the key or the start of a sequence. Only when complete is set does it
    // count as the key; the longer beginnings then become one unknown key.
    for (const std::string bytes : {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1bO", "\x1b[["}) {
        EXPECT_EQ(Decode(bytes).consumed, 0u) << testing::PrintToString(bytes);
        const DecodedKey k = Decode(bytes, true);
        EXPECT_EQ(k.consumed, bytes.size()) << testing::PrintToString(bytes);
        EXPECT_EQ(k.text, bytes == "\x1b" ? "\x1b" : Ext(0)) << testing::PrintToString(bytes);
    }
}

TEST(Keyboard, GarbageNeverStallsTheDecoder) {
    // A sequence broken off by a control byte ends there; an endless one is cut.
    EXPECT_EQ(Decode("\x1b[12\x03").consumed, 4u);
    // 102 bytes without a final letter are cut at 32, so the decoder never waits for an end that
    // does not come.
    EXPECT_EQ(Decode("\x1b[" + std::string(100, '1')).consumed, 32u);
    EXPECT_EQ(Decode("\x1bO\x01").consumed, 2u);
    EXPECT_EQ(Decode("").consumed, 0u);
}

}  // namespace
}  // namespace imglook
