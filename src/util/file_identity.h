// Which file a name stood for when it was opened.
#pragma once

#include <cstdint>

namespace imglook {

struct FileIdentity {
    bool known = false;
    uint64_t device = 0;
    uint64_t inode = 0;
};

}  // namespace imglook
