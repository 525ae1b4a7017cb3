// Writing a file in place of another, so that whoever opens the name finds the
// old file or the whole new one, never a part.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "util/file_identity.h"

namespace imglook {

// Writes bytes as the file at path: into a new file beside it, renamed over it
// once whole (a symbolic link is replaced itself, never its target), with the
// mode and owner of the file it replaces; all in the folder as opened once, so
// that one renamed meanwhile gets the file all the same. Refuses the file keep,
// a name in a folder of /proc or a symbolic link that leads to one
// (/dev/stdout, /dev/fd/N; a folder reached through /proc/self/cwd is that
// folder), and anything there, or where a symbolic link there leads, that is
// not a regular file (a folder, a FIFO, a device). False with the reason when
// it cannot; path is then as it was and nothing is left beside it.
bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, const FileIdentity& keep,
                 std::string& reason);

// Removes the new file of a replacement under way; safe in a signal handler.
void RemovePartialFileForSignal();

}  // namespace imglook
