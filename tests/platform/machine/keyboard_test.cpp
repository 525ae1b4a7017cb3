#include "platform/machine/key_buffer.h"
#include "platform/machine/key_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace imglook {
namespace {

std::string Ext(int code) {
    return std::string{'\0', static_cast<char>(code)};
}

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
        // Alt with a key: ESC and a whole character, or ESC before a whole
        // sequence as rxvt sends it.
        {"\x1b\xc3\xa9x", 3, Ext(0)},     // Alt+é
        {"\x1b\xe2\x82\xac", 4, Ext(0)},  // Alt+€
        {"\x1b\xc3x", 2, Ext(0)},         // a broken character ends where it breaks
        {"\x1b\x1b[A", 4, Ext(0x48)},     // Alt+Up
        {"\x1b\x1b[5~x", 5, Ext(0x49)},   // Alt+PgUp
        {"\x1b\x1bOP", 4, Ext(0x3B)},     // Alt+F1
        {"\x1b\x1bx", 1, "\x1b"},         // Esc, then Alt+x
        // A character in UTF-8 is one key: its first byte.
        {"\xc3\xa9x", 2, "\xc3"},         // é
        {"\xe2\x82\xac", 3, "\xe2"},      // €
        {"\xf0\x9f\x98\x80", 4, "\xf0"},  // an emoji
        {"\xc3x", 1, "\xc3"},             // a broken character ends where it breaks
        {"\xe0\x80\x80", 1, "\xe0"},      // an overlong form is no character
        {"\xa9", 1, "\xa9"},
        {"\xe9t\xe9", 1, "\xe9"},  // Latin-1 bytes, one each
        // Replies to the terminal query, whenever they come, are no keys.
        {"\x1bP>|XTerm(379)\x1b\\x", 16, ""},
        {"\x1b[?62;4c", 8, ""},
        {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", 35, ""},
        {"\x1b[?1;0;16S", 10, ""},
        {"\x1b[?2;0;1024;768S", 16, ""},
        {"\x1b[6;20;10t", 10, ""},
        {"\x1b[4;700;1200t", 13, ""},
        {"\x1b[8;25;80t", 10, ""},
        {"\x1bPx", 2, Ext(0)},  // Alt-Shift-P, then x: no version reply
    };
    for (const Case& c : cases) {
        const DecodedKey k = Decode(c.bytes);
        EXPECT_EQ(k.consumed, c.consumed) << testing::PrintToString(c.bytes);
        EXPECT_EQ(k.text, c.key) << testing::PrintToString(c.bytes);
        EXPECT_EQ(k.reply, c.key.empty()) << testing::PrintToString(c.bytes);
    }
}

TEST(Keyboard, PartialSequencesWaitUnlessComplete) {
    struct Case {
        std::string bytes;
        std::string key;  // once no more bytes come; "" when the bytes are dropped
    };
    const Case cases[] = {
        {"\x1b", "\x1b"},
        {"\x1b[", Ext(0)},
        {"\x1b[1", Ext(0)},
        {"\x1b[1;", Ext(0)},
        {"\x1bO", Ext(0)},
        {"\x1b[[", Ext(0)},
        {"\x1b\xc3", Ext(0)},
        {"\x1b\xe2\x82", Ext(0)},
        {"\x1b\x1b[", Ext(0)},
        {"\x1b\x1b[1;3", Ext(0)},
        {"\xc3", "\xc3"},
        {"\xf0\x9f\x98", "\xf0"},
        // The start of a reply cut off: the rest may still come, and what came
        // is no key.
        {"\x1b[?62;", ""},
        {"\x1bP>|kitty(0.2", ""},
        {"\x1b[6;20", Ext(0)},  // could be a key with modifiers
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.bytes).consumed, 0u) << testing::PrintToString(c.bytes);
        const DecodedKey k = Decode(c.bytes, true);
        EXPECT_EQ(k.consumed, c.bytes.size()) << testing::PrintToString(c.bytes);
        EXPECT_EQ(k.text, c.key) << testing::PrintToString(c.bytes);
    }
}

TEST(Keyboard, GarbageNeverStallsTheDecoder) {
    // A sequence broken off by a control byte ends there; an endless one is cut.
    EXPECT_EQ(Decode("\x1b[12\x03").consumed, 4u);
    EXPECT_EQ(Decode("\x1b[" + std::string(100, '1')).consumed, 32u);
    EXPECT_EQ(Decode("\x1bO\x01").consumed, 2u);
    EXPECT_EQ(Decode("").consumed, 0u);
}

TEST(Keyboard, KeptUpToTheBufferInWholeKeys) {
    // What does not fit is discarded; a key cut at the edge goes whole.
    struct Case {
        const char* what;
        size_t before;      // bytes already kept ('a')
        std::string bytes;  // then kept
        size_t kept;        // the count of them kept
    };
    const std::string up = "\x1b[A", euro = "\xe2\x82\xac";
    const size_t most = kMostKeptKeyBytes;
    for (const Case& c : {
             Case{"room for all", 0, std::string(most, 'k'), most},
             Case{"a paste larger than the buffer", 0, std::string(1 << 20, 'k'), most},
             Case{"the buffer full", most, "k", 0},
             Case{"one byte of room", most - 1, "kk", 1},
             Case{"a cursor key across the edge", most - 2, up + "k", 0},
             Case{"a cursor key to the edge", most - 3, up + "k", 3},
             Case{"a character across the edge", most - 1, euro, 0},
             Case{"a reply across the edge", most - 4, "\x1b[?62;4c", 0},
         }) {
        std::vector<uint8_t> kept(c.before, 'a');
        EXPECT_EQ(KeepWithinBuffer(kept, c.bytes), c.kept) << c.what;
        EXPECT_EQ(kept.size(), c.before + c.kept) << c.what;
        EXPECT_TRUE(
            std::equal(kept.begin() + static_cast<long>(c.before), kept.end(), c.bytes.begin()))
            << c.what << ": the first bytes are kept, in order";
    }
    // Keys taken make room again.
    std::vector<uint8_t> kept(most, 'a');
    kept.erase(kept.begin(), kept.begin() + 2);
    EXPECT_EQ(KeepWithinBuffer(kept, "xyz"), 2u);
    EXPECT_EQ(kept.back(), 'y');
}

}  // namespace
}  // namespace imglook
