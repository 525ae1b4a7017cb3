#include "platform/os/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/os/paths.h"
#include "platform/os/write_all.h"
#include "platform/util/utf8.h"

namespace imglook {
namespace {

// The new file of a replacement under way, for a signal handler to remove: a
// fixed buffer, the same for every run.
struct PartialFile {
    char path[4096] = {};
    volatile sig_atomic_t exists = 0;
};
PartialFile gPartial;

// What is wrong with replacing the file at path, or empty.
std::string Refusal(const std::string& path, const FileIdentity& keep) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (keep.known && st.st_dev == keep.device && st.st_ino == keep.inode) {
        return "it is the file being shown";
    }
    // A symbolic link is replaced itself, but not where it leads to a folder, a
    // FIFO or a device: that name is not a picture's (/dev/stdout is such a link).
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) return "";
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    return "";
}

// Makes a new file beside path, recorded in partial before it exists; -1 with
// errno when none can be made.
int CreatePartial(const std::string& path, PartialFile& partial) {
    const std::string folder = FolderOf(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + "/.imglook-" + std::to_string(getpid()) + "-" +
                                 std::to_string(attempt) + ".tmp";
        if (name.size() >= sizeof partial.path) {
            errno = ENAMETOOLONG;
            return -1;
        }
        std::memcpy(partial.path, name.c_str(), name.size() + 1);
        partial.exists = 1;
        const int fd =
            open(partial.path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        const int error = errno;
        partial.exists = 0;
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, const FileIdentity& keep,
                 std::string& reason) {
    reason = Refusal(path, keep);
    if (!reason.empty()) return false;
    PartialFile& partial = gPartial;
    const int fd = CreatePartial(path, partial);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, TextOf(bytes), 0);
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(partial.path, path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(partial.path);
        reason = std::strerror(error);
    }
    partial.exists = 0;
    return ok;
}

void RemovePartialFileForSignal() {
    PartialFile& partial = gPartial;
    if (partial.exists != 0) unlink(partial.path);
}

}  // namespace imglook
