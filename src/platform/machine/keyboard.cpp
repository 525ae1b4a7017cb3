#include "platform/machine/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <span>
#include <utility>

#include "platform/machine/failure.h"
#include "platform/machine/key_buffer.h"
#include "platform/machine/key_decoding.h"
#include "platform/machine/keyboard_state.h"
#include "platform/machine/keyboard_wait.h"
#include "platform/os/terminal_replies.h"
#include "platform/os/terminal_settings.h"
#include "platform/os/wait.h"
#include "util/utf8.h"

namespace imglook {
namespace {

// How long the rest of an escape sequence may take, and the rest of a reply
// (as the query's cap).
constexpr std::chrono::milliseconds kSequenceGap{100}, kReplyGap{500};

[[noreturn]] void EndOfInput() {
    EndRun();
}

WaitClock::time_point LastByteAt(const KeyboardState& k) {
    return WaitClock::time_point(std::chrono::nanoseconds(k.lastByteNs));
}

// The next key from the terminal into key, waiting for it until the deadline
// or a signal (key then empty: a signal or the screen wants the caller); a
// reply to the query is dropped (key empty too). False when the terminal has
// gone away.
bool TerminalKey(KeyboardState& k, WaitClock::time_point deadline, std::string& key) {
    key.clear();
    while (true) {
        // The rest of a sequence that has begun may come up to its gap after
        // the last byte; then what came is taken as it is.
        WaitClock::time_point until = deadline;
        if (!k.pending.empty()) {
            DecodedKey decoded = DecodeKey(k.pending, false);
            const auto gap = ReplyBegun(TextOf(k.pending)) ? kReplyGap : kSequenceGap;
            const bool cut = WaitClock::now() >= LastByteAt(k) + gap;
            if (decoded.consumed == 0 && cut) decoded = DecodeKey(k.pending, true);
            if (decoded.consumed > 0) {
                k.pending.erase(k.pending.begin(),
                                k.pending.begin() + static_cast<long>(decoded.consumed));
                key = std::move(decoded.text);
                return true;
            }
            until = std::min(until, LastByteAt(k) + gap);
        }
        pollfd fd{Session().keyboardFd, POLLIN, 0};
        const WaitOutcome woken = WaitFor(std::span(&fd, 1), until);
        if (woken == WaitOutcome::Ready) {
            std::string bytes;
            const KeyboardRead read = ReadKeyboard(bytes, 0);
            if (read == KeyboardRead::Gone) return false;
            KeepKeys(bytes);
            continue;
        }
        if (woken == WaitOutcome::Signal || WaitClock::now() >= deadline) return true;
    }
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

// One byte of redirected input, waited for until the deadline or a signal: 1
// when read, 0 when none came, -1 at its end.
int StreamByte(int fd, WaitClock::time_point deadline, char& byte) {
    pollfd p{fd, POLLIN, 0};
    if (WaitFor(std::span(&p, 1), deadline) != WaitOutcome::Ready) return 0;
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

KeyboardState& Keyboard() {
    static KeyboardState state;
    return state;
}

void ResetKeyboard() {
    Keyboard() = KeyboardState{};
}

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
    KeyboardState& k = Keyboard();
    if (KeepWithinBuffer(k.pending, bytes) == 0) return;
    k.lastByteNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(WaitClock::now().time_since_epoch())
            .count();
}

std::string NextKey(WaitClock::time_point redrawAt) {
    const TerminalSession& session = Session();
    if (session.keyboardFd < 0) EndOfInput();
    if (session.keyboardIsTerminal) {
        std::string key;
        if (!TerminalKey(Keyboard(), redrawAt, key)) EndOfInput();
        return key;
    }
    KeyboardState& k = Keyboard();
    if (!k.streamChecked) {
        k.streamChecked = true;
        RefuseUnreadableInput(session.keyboardFd);
    }
    char byte = 0;
    const int got = StreamByte(session.keyboardFd, redrawAt, byte);
    if (got < 0) EndOfInput();
    return got == 1 ? std::string(1, byte) : std::string();
}

void DiscardTypeAhead() {
    const TerminalSession& session = Session();
    if (!session.keyboardIsTerminal) return;
    tcflush(session.keyboardFd, TCIFLUSH);
    Keyboard().pending.clear();
}

bool PromptKey(WaitClock::time_point redrawAt, std::string& key) {
    if (!Session().keyboardIsTerminal) return false;
    return TerminalKey(Keyboard(), redrawAt, key);
}

}  // namespace imglook
