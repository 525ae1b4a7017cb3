// The one open file: opened read-only by name, read in blocks at a position,
// positioned, closed. Every failure ends the run with its report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/failure.h"
#include "util/call_site.h"

namespace imglook {

// The characters that a name may not hold (a colon only after a drive letter).
inline constexpr std::string_view kRefusedNameCharacters = "\"+,;<=>[]|*?";

// What is wrong with a name before the file system sees it: a bad character
// (a control for the user's terminal, which takes text as UTF-8 or else as
// 8-bit characters), a device word, a drive letter. FailureCode::None when it
// may be opened.
FailureCode NameFault(std::string_view name, bool utf8Terminal);

// The path that a name stands for: each component matched exactly, else
// without regard to ASCII letter case (the first match in byte order).
// Components that match nothing are kept as they are.
std::string ResolveName(std::string_view name);

void OpenBinaryFile(std::string_view name, CallSite site);

// Makes bytes from offset end on read as 0, as bytes past the end of the
// file do, until the next open: a DCX page read as a file of its own length.
// A negative end: no limit but the file's end.
void EndReadsAt(int64_t end);

// Fills buffer from the current position; bytes past the end of the file (or
// the read end) are 0 and do not advance the position.
void ReadBytes(std::span<uint8_t> buffer, CallSite site);

// The bytes from the current position on that are at hand, reading the
// system once when none are; empty at the end of the file or the read end.
std::span<const uint8_t> FileBytesAhead(CallSite site);

// Moves the position over count of the bytes that FileBytesAhead or
// ZeroBytesAhead gave.
void SkipBytes(size_t count);

// How many bytes from the position on are known to read as 0 without reading
// them: a hole of a sparse disk file (to its end, if no data follows), up to
// the read end. 0 when none are known, while read-ahead bytes are at hand,
// and from the read end on.
int64_t ZeroBytesAhead();

// The length of the open disk file in bytes; -1 for a device, which has none.
int64_t FileLength(CallSite site);

// Position p (counted from 1) makes the next read begin at byte offset p-1.
void SeekFile(int32_t position, CallSite site);

// Closes the open file, if any.
void CloseFile(CallSite site);

// Closes the open file, if any, ignoring what the system answers.
void CloseFileQuietly();

}  // namespace imglook
