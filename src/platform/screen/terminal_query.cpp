/*
 * Builds the terminal query, directly or wrapped for GNU screen, and separates the replies from
 * keys typed meanwhile. TakeReplies cuts the input into whole replies and single key bytes, and
 * TakeReply files each reply's numbers in TerminalReplies. The caller passes the same partial,
 * replies and keys for each chunk read, until true comes back; RepliedCellSize can then derive the
 * cell size.
 */
#include "platform/screen/terminal_query.h"

#include <algorithm>

#include "platform/machine/key_buffer.h"

namespace imglook {
namespace {

std::vector<int> Numbers(std::string_view params) {
    std::vector<int> numbers;
    int value = 0;
    bool any = false;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            // The cap after each digit keeps an endless number from overflowing value.
            value = std::min(value * 10 + (c - '0'), 100000);
            any = true;
        } else if (c == ';') {
            numbers.push_back(any ? value : 0);
            value = 0;
            any = false;
        }
    }
    numbers.push_back(any ? value : 0);
    return numbers;
}

// Notes what one whole reply says in replies; true for the device
// attributes, the reply to the query's last question.
bool TakeReply(std::string_view reply, TerminalReplies& replies) {
    const char final = reply.back();
    if (reply[1] == 'P') {
        // Leaves out the introducer ESC P > | and the terminator ESC \, six bytes together.
        replies.version = std::string(reply.substr(4, reply.size() - 6));
    } else if (final == 'c') {
        replies.attributes = Numbers(reply.substr(3));
        replies.answered = true;
        return true;
    } else if (final == 'S') {
        const std::vector<int> n = Numbers(reply.substr(3));
        if (n.size() >= 3 && n[0] == 1 && n[1] == 0) replies.sixelRegisters = n[2];
        if (n.size() >= 4 && n[0] == 2 && n[1] == 0) {
            // The current and the largest geometry come in two replies of the same shape, so the
            // larger side is kept whichever arrives first.
            replies.maxGraphicWidth = std::max(replies.maxGraphicWidth, n[2]);
            replies.maxGraphicHeight = std::max(replies.maxGraphicHeight, n[3]);
        }
    } else if (final == 't') {
        const std::vector<int> n = Numbers(reply.substr(2));
        if (n.size() >= 3 && n[0] == 6) {
            replies.cellHeight = n[1];
            replies.cellWidth = n[2];
        } else if (n.size() >= 3 && n[0] == 4) {
            replies.windowHeight = n[1];
            replies.windowWidth = n[2];
        } else if (n.size() >= 3 && n[0] == 8) {
            replies.windowRows = n[1];
            replies.windowColumns = n[2];
        }
    }
    return false;
}

}  // namespace

std::string TerminalQuery(bool askCellSize) {
    std::string query = "\x1b[>q\x1b[?1;1;0S\x1b[?2;1;0S\x1b[?2;4;0S";
    if (askCellSize) query += "\x1b[16t\x1b[14t\x1b[18t";
    return query + "\x1b[c";
}

// The version and sixel questions are not asked here, so their replies stay empty or 0.
std::string QueryThroughScreen(bool askCellSize) {
    return std::string("\x1bP") + (askCellSize ? "\x1b[16t\x1b[14t\x1b[18t" : "") + "\x1b[c\x1b\\";
}

bool PlausibleCell(int width, int height) {
    return width > 0 && height > 0 && width <= kLargestCell && height <= kLargestCell;
}

// A cell reply that is missing or implausible falls through to the division: 800x480 pixels over
// 80x24 cells give 10x20.
std::pair<int, int> RepliedCellSize(const TerminalReplies& r) {
    if (PlausibleCell(r.cellWidth, r.cellHeight)) return {r.cellWidth, r.cellHeight};
    if (r.windowColumns > 0 && r.windowRows > 0) {
        const int width = r.windowWidth / r.windowColumns, height = r.windowHeight / r.windowRows;
        if (PlausibleCell(width, height)) return {width, height};
    }
    return {0, 0};
}

bool TakeReplies(std::string& partial, std::string_view bytes, TerminalReplies& replies,
                 std::vector<uint8_t>& keys, std::vector<std::string>* taken) {
    partial.append(bytes);
    std::string_view text = partial;
    bool done = false;
    while (!text.empty()) {
        const long length = ReplyLength(text);
        if (length < 0) break;
        if (length == 0) {
            // Keys past what the keyboard's buffer keeps are discarded here already.
            if (keys.size() < kMostKeptKeyBytes) keys.push_back(static_cast<uint8_t>(text[0]));
            // Removed even when it was not kept, or the loop would stay on this byte for ever.
            text.remove_prefix(1);
            continue;
        }
        const std::string_view reply = text.substr(0, static_cast<size_t>(length));
        if (taken != nullptr) taken->emplace_back(reply);
        // TakeReply stands left of the || so that it still runs once done is true: replies behind
        // the device attributes in the same bytes are noted too.
        done = TakeReply(reply, replies) || done;
        text.remove_prefix(reply.size());
    }
    // text is a view into partial, so the remainder needs its own string before partial is
    // replaced.
    partial = std::string(text);
    return done;
}

}  // namespace imglook
