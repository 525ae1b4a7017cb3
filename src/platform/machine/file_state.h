// What the file access keeps for a run: the one open file and its read-ahead,
// and which file the last open found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "util/file_identity.h"

namespace imglook {

struct BinaryFile {
    bool isOpen = false;
    int handle = -1;
    bool isDevice = false;  // a character device or pipe: no positioning, no read-ahead
    int64_t position = 0;   // byte offset of the next read
    // Bytes from this offset on read as 0, as those past the file's end do:
    // the end of the DCX page being read; none for a plain file.
    int64_t readEnd = std::numeric_limits<int64_t>::max();

    // Read-ahead: `buffered` bytes from bufferStart on, and where the file
    // was found to end (-1 while unknown).
    size_t buffered = 0;
    int64_t bufferStart = 0;
    int64_t endOffset = -1;
    // The last hole found from the position on: bytes in [holeStart, holeEnd) read as 0.
    int64_t holeStart = 0, holeEnd = 0;
};

// The run's open file, and which file the last open found (a snapshot never
// replaces it); both kept by file_access.cpp.
BinaryFile& BinaryFileState();
FileIdentity& OpenedFile();

// A new run: no file open, none found.
void ResetFileState();

}  // namespace imglook
