#include "platform/machine/file_access.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "platform/machine/file_state.h"
#include "platform/machine/keyboard.h"
#include "platform/os/paths.h"
#include "platform/os/terminal_settings.h"
#include "platform/os/wait.h"
#include "util/utf8.h"

namespace imglook {
namespace {

constexpr size_t kReadAhead = 1 << 16;
// How long a device or FIFO may deliver nothing at all before the run gives
// up on it; one that keeps delivering, however slowly, is read to its end.
constexpr std::chrono::milliseconds kDeviceSilence = std::chrono::seconds{10};

// kDeviceSilence, or less where a module preloaded into the program defines
// imglook_device_silence_ms: the tests' way to a device timeout in a moment.
// The program itself defines no such symbol and reads no setting for it.
std::chrono::milliseconds DeviceSilence() {
    static const std::chrono::milliseconds silence = [] {
        const void* shortened = dlsym(RTLD_DEFAULT, "imglook_device_silence_ms");
        if (shortened == nullptr) return kDeviceSilence;
        const std::chrono::milliseconds asked{*static_cast<const int*>(shortened)};
        return std::clamp(asked, std::chrono::milliseconds{0}, kDeviceSilence);
    }();
    return silence;
}

enum class Phase : uint8_t { Open, Read };

// What an error number of the system means for the user.
FailureCode FaultOfError(int error, Phase phase) {
    switch (error) {
        case ENOENT:
            return FailureCode::FileNotFound;
        case ENOTDIR:
            return FailureCode::PathNotFound;
        case EISDIR:
        case EACCES:
        case EPERM:
        case ELOOP:
            return FailureCode::PathFileAccessError;
        case EMFILE:
        case ENFILE:
            return FailureCode::TooManyFiles;
        case ENOMEM:
            return FailureCode::OutOfMemory;
        case EIO:
            return FailureCode::DeviceIOError;
        case ENXIO:
        case ENODEV:
            return FailureCode::DeviceUnavailable;
        case ETXTBSY:
        case EAGAIN:
            return FailureCode::PermissionDenied;
        case ENAMETOOLONG:
            return FailureCode::BadFileName;
        default:
            return phase == Phase::Open ? FailureCode::PathFileAccessError
                                        : FailureCode::DeviceIOError;
    }
}

char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldCase(x) == FoldCase(y);
           });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The entry of directory that matches name without regard to case, the first
// in byte order; empty when none does.
std::string MatchInDirectory(const std::string& directory, std::string_view name) {
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return {};
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        if (SameIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    closedir(dir);
    return best;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

[[noreturn]] void OpenFailed(int error, const std::string& path, CallSite site) {
    if (error == ENOENT) {
        struct stat st {};
        if (stat(FolderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            RaiseFailure(FailureCode::PathNotFound, site, error);
        }
    }
    RaiseFailure(FaultOfError(error, Phase::Open), site, error);
}

// Waits until the device has something for a read (bytes, its end or an
// error), taking the keys typed meanwhile for the key waits; a device silent
// for DeviceSilence() ends the run with "Device timeout".
void AwaitDevice(const BinaryFile& f, CallSite site) {
    const TerminalSession& session = Session();
    int keyboard = session.keyboardIsTerminal ? session.keyboardFd : -1;
    const WaitClock::time_point deadline = WaitClock::now() + DeviceSilence();
    std::string keys;  // one buffer for every read: a long paste allocates no more
    while (true) {
        pollfd fds[] = {{f.handle, POLLIN, 0}, {keyboard, POLLIN, 0}};
        const WaitOutcome woken = WaitFor(fds, deadline);
        if (woken == WaitOutcome::Deadline) RaiseFailure(FailureCode::DeviceTimeout, site);
        if (woken != WaitOutcome::Ready) continue;
        if (fds[0].revents != 0) return;
        keys.clear();
        if (ReadKeyboard(keys, 0) == KeyboardRead::Gone) keyboard = -1;
        KeepKeys(keys);
    }
}

// One read of the system into out; the count read, 0 at the end. A device
// is read without blocking, and waited for in the run's one wait.
size_t SystemRead(BinaryFile& f, std::span<uint8_t> out, int64_t offset, CallSite site) {
    while (true) {
        const ssize_t n = f.isDevice
                              ? read(f.handle, out.data(), out.size())
                              : pread(f.handle, out.data(), out.size(), static_cast<off_t>(offset));
        if (n >= 0) return static_cast<size_t>(n);
        const int error = errno;
        if (error == EINTR) continue;
        if (f.isDevice && (error == EAGAIN || error == EWOULDBLOCK)) {
            AwaitDevice(f, site);
            continue;
        }
        if (f.isDevice) RaiseFailure(FailureCode::DeviceIOError, site, error);
        RaiseFailure(FaultOfError(error, Phase::Read), site, error);
    }
}

// How many of count bytes from the position on lie before the read end.
size_t BeforeReadEnd(const BinaryFile& f, size_t count) {
    if (f.position >= f.readEnd) return 0;
    return static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(count), f.readEnd - f.position));
}

// The read-ahead's memory, the one open file's at a time, kept from one file
// to the next. Never cleared: a page costs nothing until a read fills it.
uint8_t* ReadAheadMemory() {
    static const std::unique_ptr<uint8_t[]> memory =
        std::make_unique_for_overwrite<uint8_t[]>(kReadAhead);
    return memory.get();
}

std::span<const uint8_t> Buffered(const BinaryFile& f) {
    return {ReadAheadMemory(), f.buffered};
}

// The read-ahead bytes from the position on, up to the read end; refills it
// from the position when it holds none there. Empty at the end of a disk file
// or the read end, or when a device delivers nothing.
std::span<const uint8_t> BufferedAhead(BinaryFile& f, CallSite site) {
    if (f.position >= f.readEnd) return {};
    const int64_t bufferEnd = f.bufferStart + static_cast<int64_t>(f.buffered);
    std::span<const uint8_t> ahead;
    if (f.position >= f.bufferStart && f.position < bufferEnd) {
        ahead = Buffered(f).subspan(static_cast<size_t>(f.position - f.bufferStart));
    } else {
        if (f.endOffset >= 0 && f.position >= f.endOffset) return {};
        f.buffered = 0;
        const size_t n = SystemRead(f, {ReadAheadMemory(), kReadAhead}, f.position, site);
        f.buffered = n;
        f.bufferStart = f.position;
        if (n < kReadAhead && !f.isDevice) f.endOffset = f.position + static_cast<int64_t>(n);
        ahead = Buffered(f);
    }
    return ahead.first(BeforeReadEnd(f, ahead.size()));
}

// Copies bytes of a disk file from the position; the count that the file held.
size_t ReadDiskFile(BinaryFile& f, std::span<uint8_t> out, CallSite site) {
    const int64_t start = f.position;
    size_t got = 0;
    while (got < out.size()) {
        f.position = start + static_cast<int64_t>(got);
        const std::span<const uint8_t> ahead = BufferedAhead(f, site);
        if (ahead.empty()) break;
        const size_t count = std::min(out.size() - got, ahead.size());
        std::memcpy(out.data() + got, ahead.data(), count);
        got += count;
    }
    f.position = start;
    return got;
}

// A device read takes what the read-ahead still holds, else what one read of
// the system delivers.
size_t ReadDevice(BinaryFile& f, std::span<uint8_t> out, CallSite site) {
    const int64_t bufferEnd = f.bufferStart + static_cast<int64_t>(f.buffered);
    if (f.position >= f.bufferStart && f.position < bufferEnd) {
        const auto ahead = Buffered(f).subspan(static_cast<size_t>(f.position - f.bufferStart));
        const size_t count = std::min(out.size(), ahead.size());
        std::memcpy(out.data(), ahead.data(), count);
        return count;
    }
    return SystemRead(f, out, f.position, site);
}

}  // namespace

BinaryFile& BinaryFileState() {
    static BinaryFile state;
    return state;
}

FileIdentity& OpenedFile() {
    static FileIdentity state;
    return state;
}

void ResetFileState() {
    BinaryFileState() = BinaryFile{};
    OpenedFile() = FileIdentity{};
}

FailureCode NameFault(std::string_view name, bool utf8Terminal) {
    if (name.empty()) return FailureCode::BadFileNameOrNumber;
    constexpr std::array<std::string_view, 8> kBinaryRefused{
        "KYBD:", "SCRN:", "CONS:", "LPT1:", "LPT2:", "LPT3:", "COM1:", "COM2:"};
    for (std::string_view word : kBinaryRefused) {
        if (StartsWithIgnoringCase(name, word)) return FailureCode::BadFileMode;
    }
    if (StartsWithIgnoringCase(name, "PIPE:")) return FailureCode::DeviceUnavailable;
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    const std::span<const uint8_t> bytes = BytesOf(name);
    for (size_t i = 0; i < name.size();) {
        // Control characters, and what the user's terminal takes as a C1.
        const TerminalCharacter character = CharacterAtStart(bytes.subspan(i), utf8Terminal);
        if (character.control) return FailureCode::BadFileName;
        const auto c = static_cast<unsigned char>(name[i]);
        if (kRefusedNameCharacters.find(static_cast<char>(c)) != std::string_view::npos) {
            return FailureCode::BadFileName;
        }
        if (c == ':' && !(drive && i == 1)) return FailureCode::BadFileName;
        i += character.length;
    }
    // No drive letters on this system.
    if (drive) return FailureCode::DeviceUnavailable;
    return FailureCode::None;
}

std::string ResolveName(std::string_view name) {
    std::string resolved;  // the components resolved so far, with their separators
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        const std::string_view component =
            name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (component.empty() || component == "." || component == "..") {
            resolved += component;
        } else {
            std::string candidate = resolved + std::string(component);
            if (!Exists(candidate)) {
                const std::string match = MatchInDirectory(resolved, component);
                if (!match.empty()) candidate = resolved + match;
            }
            resolved = std::move(candidate);
        }
        if (slash == std::string_view::npos) return resolved;
        resolved += '/';
        start = slash + 1;
    }
}

void OpenBinaryFile(std::string_view name, CallSite site) {
    const FailureCode fault = NameFault(name, Session().utf8Terminal);
    if (fault != FailureCode::None) RaiseFailure(fault, site);
    const std::string path = ResolveName(name);
    // A FIFO would wait in open() for a writer; opened at once, it reads what
    // a writer delivers, and its end when there is none. It stays
    // non-blocking: a device's reads wait in the run's one wait.
    const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (handle < 0) OpenFailed(errno, path, site);
    struct stat st {};
    if (fstat(handle, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        close(handle);
        RaiseFailure(FailureCode::PathFileAccessError, site, error);
    }
    OpenedFile() = {true, st.st_dev, st.st_ino};
    BinaryFile& f = BinaryFileState();
    f = BinaryFile{};
    f.isOpen = true;
    f.handle = handle;
    f.isDevice = !S_ISREG(st.st_mode);
    f.position = 0;
}

void EndReadsAt(int64_t end) {
    BinaryFileState().readEnd = end < 0 ? std::numeric_limits<int64_t>::max() : end;
}

void ReadBytes(std::span<uint8_t> buffer, CallSite site) {
    BinaryFile& f = BinaryFileState();
    if (!f.isOpen) RaiseFailure(FailureCode::BadFileNameOrNumber, site);
    const std::span<uint8_t> room = buffer.first(BeforeReadEnd(f, buffer.size()));
    const size_t got = f.isDevice ? ReadDevice(f, room, site) : ReadDiskFile(f, room, site);
    std::fill(buffer.begin() + static_cast<long>(got), buffer.end(), uint8_t{0});
    f.position += static_cast<int64_t>(got);
}

std::span<const uint8_t> FileBytesAhead(CallSite site) {
    BinaryFile& f = BinaryFileState();
    if (!f.isOpen) RaiseFailure(FailureCode::BadFileNameOrNumber, site);
    return BufferedAhead(f, site);
}

void SkipBytes(size_t count) {
    BinaryFileState().position += static_cast<int64_t>(count);
}

int64_t ZeroBytesAhead() {
    BinaryFile& f = BinaryFileState();
    if (!f.isOpen || f.isDevice || f.position >= f.readEnd) return 0;
    const int64_t bufferEnd = f.bufferStart + static_cast<int64_t>(f.buffered);
    if (f.position >= f.bufferStart && f.position < bufferEnd) return 0;
    // Zeros past the read end are the read end's, not the hole's.
    if (f.position >= f.holeStart && f.position < f.holeEnd) {
        return std::min(f.holeEnd, f.readEnd) - f.position;
    }
    const off_t data = lseek(f.handle, static_cast<off_t>(f.position), SEEK_DATA);
    int64_t end = data;
    if (data < 0) {
        // No data from the position on: zeros to the end of the file.
        struct stat st {};
        if (errno != ENXIO || fstat(f.handle, &st) != 0) return 0;
        end = st.st_size;
    }
    if (end <= f.position) return 0;
    f.holeStart = f.position;
    f.holeEnd = end;
    return std::min(end, f.readEnd) - f.position;
}

int64_t FileLength(CallSite site) {
    BinaryFile& f = BinaryFileState();
    if (!f.isOpen) RaiseFailure(FailureCode::BadFileNameOrNumber, site);
    if (f.isDevice) return -1;
    struct stat st {};
    if (fstat(f.handle, &st) != 0) {
        const int error = errno;
        RaiseFailure(FaultOfError(error, Phase::Read), site, error);
    }
    return st.st_size;
}

void SeekFile(int32_t position, CallSite site) {
    BinaryFile& f = BinaryFileState();
    if (!f.isOpen) RaiseFailure(FailureCode::BadFileNameOrNumber, site);
    if (f.isDevice) return;
    if (position <= 0) RaiseFailure(FailureCode::BadRecordNumber, site);
    f.position = position - 1;
}

void CloseFile(CallSite site) {
    BinaryFile& f = BinaryFileState();
    if (!f.isOpen) return;
    const int handle = f.handle;
    f = BinaryFile{};
    if (close(handle) != 0 && errno != EINTR) {
        const int error = errno;
        RaiseFailure(FaultOfError(error, Phase::Read), site, error);
    }
}

void CloseFileQuietly() {
    BinaryFile& f = BinaryFileState();
    if (f.isOpen) close(f.handle);
    f = BinaryFile{};
}

}  // namespace imglook
