#include "platform/os/replace_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/os/paths.h"
#include "platform/os/write_all.h"
#include "util/utf8.h"

namespace imglook {
namespace {

// The new file of a replacement under way, for a signal handler to remove: its
// folder's descriptor and its name there, in a fixed buffer, the same for every
// run.
struct PartialFile {
    char name[64] = {};
    volatile sig_atomic_t folder = -1;
    volatile sig_atomic_t exists = 0;
};
PartialFile gPartial;

constexpr int kMostLinksFollowed = 40;  // as the system follows them in a path

// Whether the folder that holds name, relative to folder, is /proc's.
bool FolderInProc(int folder, const std::string& name) {
    const int at = openat(folder, FolderOf(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return false;
    struct statfs fs {};
    const bool proc = fstatfs(at, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
    close(at);
    return proc;
}

// Whether name in folder, or a symbolic link on its way, leads into /proc: a
// process's own streams are named there (/dev/stdout and /dev/fd/N are links
// into it), and renaming over such a name would replace the system's link.
// A folder reached through one of /proc's links to a folder (/proc/self/cwd)
// is that folder, and no stream.
bool LeadsThroughProc(int folder, std::string name) {
    for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
        if (FolderInProc(folder, name)) return true;
        struct stat st {};
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
            return false;
        }
        char target[4096];
        const ssize_t n = readlinkat(folder, name.c_str(), target, sizeof target - 1);
        if (n <= 0) return false;
        const std::string next(target, static_cast<size_t>(n));
        name = next.starts_with('/') ? next : FolderOf(name) + "/" + next;
    }
    return false;
}

// What is wrong with replacing the file name in folder, or empty.
std::string Refusal(int folder, const std::string& name, const FileIdentity& keep) {
    if (name.empty() || name == "." || name == "..") return std::strerror(EISDIR);
    if (LeadsThroughProc(folder, name))
        return "it leads through /proc to an open stream, not a file";
    struct stat st {};
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? "" : std::strerror(errno);
    }
    if (keep.known && st.st_dev == keep.device && st.st_ino == keep.inode) {
        return "it is the file being shown";
    }
    // A symbolic link is replaced itself, but not where it leads to a folder, a
    // FIFO or a device: that name is not a picture's (/dev/stdout is such a link).
    if (S_ISLNK(st.st_mode) && fstatat(folder, name.c_str(), &st, 0) != 0) return "";
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    return "";
}

// Gives the new file the mode and owner of the regular file it replaces,
// where the system allows (the owner only for root): group permissions stay
// only as far as others have them when the group cannot be kept.
void KeepModeAndOwner(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    mode_t mode = old.st_mode & 0777;
    struct stat now {};
    if (fstat(fd, &now) != 0 || now.st_gid != old.st_gid) mode &= ~(070 & ~((mode & 07) << 3));
    fchmod(fd, mode);
}

// Makes a new file beside name in folder, recorded in partial before it
// exists; -1 with errno when none can be made. Replacing a regular file, it
// is made for the owner alone and then given the old file's mode; else as
// the umask says.
int CreatePartial(int folder, const std::string& name, PartialFile& partial) {
    struct stat old {};
    const bool replacing =
        fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    partial.folder = folder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tmp =
            ".imglook-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
        std::memcpy(partial.name, tmp.c_str(), tmp.size() + 1);
        partial.exists = 1;
        const int fd =
            openat(folder, partial.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   replacing ? 0600 : 0666);
        if (fd >= 0) {
            if (replacing) KeepModeAndOwner(fd, old);
            return fd;
        }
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

// Writes bytes as name in folder by way of a new file beside it.
bool ReplaceIn(int folder, const std::string& name, std::span<const uint8_t> bytes,
               std::string& reason) {
    PartialFile& partial = gPartial;
    const int fd = CreatePartial(folder, name, partial);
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
    if (ok && renameat(folder, partial.name, folder, name.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlinkat(folder, partial.name, 0);
        reason = std::strerror(error);
    }
    partial.exists = 0;
    return ok;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, const FileIdentity& keep,
                 std::string& reason) {
    // The folder is opened once, and everything after is done relative to it:
    // a folder renamed meanwhile still gets the file, and loses no new one.
    const int folder = open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const std::string name = NameInFolder(path);
    reason = Refusal(folder, name, keep);
    const bool ok = reason.empty() && ReplaceIn(folder, name, bytes, reason);
    gPartial.folder = -1;
    close(folder);
    return ok;
}

void RemovePartialFileForSignal() {
    PartialFile& partial = gPartial;
    if (partial.exists != 0) unlinkat(partial.folder, partial.name, 0);
}

}  // namespace imglook
