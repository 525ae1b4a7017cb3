// The keyboard's escape-sequence reading and the terminal query's reply
// reading, on arbitrary byte streams.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/machine/key_decoding.h"
#include "platform/screen/known_terminals.h"
#include "platform/screen/terminal_query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace imglook;
    const std::span<const uint8_t> bytes(data, size);
    // Keys: each decode takes one to all of the bytes, and gives one or two
    // characters, or none for a reply.
    for (const bool complete : {false, true}) {
        size_t at = 0;
        while (at < bytes.size()) {
            const DecodedKey key = DecodeKey(bytes.subspan(at), complete);
            if (key.consumed == 0) {
                if (complete) std::abort();
                break;
            }
            if (key.consumed > bytes.size() - at) std::abort();
            if (key.reply != key.text.empty() || key.text.size() > 2) std::abort();
            if (key.text.size() == 2 && key.text[0] != '\0') std::abort();
            at += key.consumed;
        }
    }
    // Replies: fed in two pieces, every byte is either a key kept in order or
    // part of a reply taken out.
    TerminalReplies replies;
    std::string partial;
    std::vector<uint8_t> keys;
    const size_t half = size / 2;
    TakeReplies(partial, std::string_view(reinterpret_cast<const char*>(data), half), replies,
                keys);
    TakeReplies(partial, std::string_view(reinterpret_cast<const char*>(data) + half, size - half),
                replies, keys);
    if (keys.size() + partial.size() > size) std::abort();
    (void)ChooseDisplayForm({}, replies);
    return 0;
}
