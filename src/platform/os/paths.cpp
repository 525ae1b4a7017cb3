/*
 * Splits paths at the last slash by text alone, without asking the file system.
 */
#include "platform/os/paths.h"

namespace imglook {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // "/a" gives "/", "a/b" gives "a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameInFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace imglook
