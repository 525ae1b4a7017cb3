/*
 * Gathers bytes for each stream in pending and sends them on a flush, or once 65536 bytes have
 * collected. A flush goes to the capture string if there is one, else to the descriptor. Lines for
 * the user skip the gathering or are held in heldErrors.
 */
#include "platform/os/output_channel.h"

#include <cerrno>

#include "platform/os/terminal_settings.h"
#include "platform/os/write_all.h"

namespace imglook {
namespace {

constexpr size_t kFlushThreshold = 1 << 16;
// How long a terminal that has stopped reading may hold a write up.
constexpr int kWriteStallMs = 2000;

}  // namespace

Outputs& RunOutputs() {
    static Outputs state;
    return state;
}

void ResetOutputs() {
    RunOutputs() = Outputs{};
}

void ChannelWrite(OutputChannel& channel, std::string_view bytes) {
    if (!channel.Connected()) return;
    channel.pending.append(bytes);
    if (channel.pending.size() >= kFlushThreshold) ChannelFlush(channel);
}

void ChannelFlush(OutputChannel& channel) {
    if (channel.pending.empty()) return;
    std::string bytes;
    // Emptied before the write, so that bytes of a failed one are not sent again.
    bytes.swap(channel.pending);
    if (channel.lost) return;
    if (channel.capture != nullptr) {
        channel.capture->append(bytes);
        return;
    }
    if (channel.fd >= 0 && !WriteAll(channel.fd, bytes, kWriteStallMs)) {
        const int error = errno;
        channel.lost = true;
        const Outputs& o = RunOutputs();
        // Channels are told apart by address, so a copy of errors would throw.
        if (&channel != &o.errors) throw OutputGone{&channel == &o.redirect, error};
    }
}

// A throw from an earlier channel leaves the later ones unflushed.
void FlushOutput() {
    Outputs& o = RunOutputs();
    ChannelFlush(o.terminal);
    ChannelFlush(o.redirect);
    ChannelFlush(o.errors);
}

void HoldForTerminal(std::string_view line) {
    RunOutputs().heldErrors += line;
}

void TellUser(std::string_view line) {
    Outputs& o = RunOutputs();
    if (Session().errorsAreTerminal) {
        o.heldErrors += line;
        return;
    }
    ChannelWrite(o.errors, line);
    ChannelFlush(o.errors);
}

}  // namespace imglook
