#include "platform/machine/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "platform/machine/failure.h"
#include "platform/machine/key_decoding.h"
#include "platform/os/hooks.h"
#include "platform/os/output_channel.h"
#include "platform/os/terminal_replies.h"
#include "platform/os/terminal_settings.h"
#include "platform/util/utf8.h"

namespace imglook {
namespace {

constexpr int kPollMs = 10;          // how long PollKey waits before answering "no key"
constexpr int kSequenceGapMs = 100;  // how long the rest of an escape sequence may take
constexpr int kReplyGapMs = 500;     // how long the rest of a reply may take, as the query's cap

[[noreturn]] void EndOfInput() {
    EndRun();
}

// Reads what the terminal has into the pending bytes; waits up to timeoutMs.
// False when it has gone away.
bool FillFromTerminal(KeyboardState& k, int timeoutMs) {
    std::string bytes;
    const KeyboardRead read = ReadKeyboard(bytes, timeoutMs);
    k.pending.insert(k.pending.end(), bytes.begin(), bytes.end());
    return read != KeyboardRead::Gone;
}

// The next key from the terminal, or the empty text. False when it has gone away.
bool TerminalKey(KeyboardState& k, int timeoutMs, std::string& key) {
    if (k.pending.empty() && !FillFromTerminal(k, timeoutMs)) return false;
    DecodedKey decoded = DecodeKey(k.pending, false);
    const auto gap = [&k] { return ReplyBegun(TextOf(k.pending)) ? kReplyGapMs : kSequenceGapMs; };
    for (int waited = 0; decoded.consumed == 0 && !k.pending.empty() && waited < gap();
         waited += kPollMs) {
        const size_t before = k.pending.size();
        if (!FillFromTerminal(k, kPollMs)) return false;
        if (k.pending.size() != before) waited = 0;
        decoded = DecodeKey(k.pending, false);
    }
    if (decoded.consumed == 0) decoded = DecodeKey(k.pending, true);
    k.pending.erase(k.pending.begin(), k.pending.begin() + static_cast<long>(decoded.consumed));
    key = std::move(decoded.text);
    return true;
}

// Redirected input that can never deliver a byte (opened for writing only, as
// the write end of a pipe; a socket that listens for connections) fails at
// once, with the reason its read gives, instead of being waited for forever.
void RefuseUnreadableInput(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    int listening = 0;
    socklen_t size = sizeof listening;
    const bool writeOnly = flags >= 0 && (flags & O_ACCMODE) == O_WRONLY;
    const bool listens =
        getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening != 0;
    if (!writeOnly && !listens) return;
    char byte = 0;
    const int error = read(fd, &byte, 1) < 0 ? errno : EINVAL;
    RaiseFailure(FailureCode::DeviceIOError, CallSite::KeyboardRead, error);
}

// One byte of redirected input: 1 when read, 0 when none is waiting, -1 at its end.
int StreamByte(int fd, int timeoutMs, char& byte) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return 0;
    ssize_t n;
    do {
        n = read(fd, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n == 1) return 1;
    if (n == 0) return -1;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    RaiseFailure(FailureCode::DeviceIOError, CallSite::KeyboardRead, errno);
}

}  // namespace

KeyboardRead ReadKeyboard(std::string& bytes, int timeoutMs) {
    const int fd = Session().keyboardFd;
    pollfd p{fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return KeyboardRead::Nothing;
    if (ready < 0 || (p.revents & POLLIN) == 0) return KeyboardRead::Gone;
    std::array<char, 512> buffer{};
    ssize_t n;
    do {
        n = read(fd, buffer.data(), buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return KeyboardRead::Nothing;
    if (n <= 0) return KeyboardRead::Gone;
    bytes.append(buffer.data(), static_cast<size_t>(n));
    return KeyboardRead::Bytes;
}

void KeepKeys(std::string_view bytes) {
    std::vector<uint8_t>& pending = Keyboard().pending;
    pending.insert(pending.end(), bytes.begin(), bytes.end());
}

std::string PollKey() {
    BeforeKeyWait();
    FlushOutput();
    const TerminalSession& session = Session();
    if (session.keyboardFd < 0) EndOfInput();
    if (session.keyboardIsTerminal) {
        std::string key;
        if (!TerminalKey(Keyboard(), kPollMs, key)) EndOfInput();
        return key;
    }
    KeyboardState& k = Keyboard();
    if (!k.streamChecked) {
        k.streamChecked = true;
        RefuseUnreadableInput(session.keyboardFd);
    }
    char byte = 0;
    const int got = StreamByte(session.keyboardFd, kPollMs, byte);
    if (got < 0) EndOfInput();
    return got == 1 ? std::string(1, byte) : std::string();
}

void DiscardTypeAhead() {
    const TerminalSession& session = Session();
    if (!session.keyboardIsTerminal) return;
    tcflush(session.keyboardFd, TCIFLUSH);
    Keyboard().pending.clear();
}

void AwaitPromptKey() {
    std::string key;
    do {
        BeforeKeyWait();
        FlushOutput();
        if (!Session().keyboardIsTerminal) return;
        if (!TerminalKey(Keyboard(), kPollMs, key)) return;
    } while (key.empty());
}

}  // namespace imglook
