// DCX files: several PCX pages behind a table of their offsets. A DCX file
// starts with the number 3ADE68B1h (little-endian) and up to 1023 page
// offsets of 4 bytes each, ended by a 0 when there are fewer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/machine/run_facts.h"

namespace imglook {

inline constexpr uint32_t kDcxMagic = 0x3ADE68B1;
inline constexpr size_t kMostDcxPages = 1023;

// Whether the file's first bytes are a DCX file's number.
bool IsDcx(std::span<const uint8_t> start);

// The page offsets of the table that bytes (the file from offset 4 on, at
// most 4 x 1023 bytes) hold: up to the first 0.
std::vector<uint32_t> DcxOffsets(std::span<const uint8_t> bytes);

// Page i of the table in a file of length bytes: from its offset to the
// nearest offset of the table above it, else to the file's end. Nothing when
// the offset does not leave a whole header between the table and the file's
// end (or lies beyond what a position can reach).
std::optional<PcxPage> DcxPage(std::span<const uint32_t> offsets, size_t i, int64_t length);

// The note of a run that does not show the pages.
std::string DcxNote(size_t pages);

// Reads the open file's table, from offset 4 on.
std::vector<uint32_t> ReadDcxTable();

// Shows each page of the open DCX file in turn, as a PCX file is shown: its
// report, a key, its picture and a key. A table entry that names no page
// ends the run with "Bad record number".
void ShowDcxPages(std::span<const uint32_t> offsets, const std::string& name);

}  // namespace imglook
