/*
 * Reads the offset table of a DCX file and runs its pages one after another through the PCX
 * display path. ReadDcxTable fetches the table, DcxPage turns an entry into a checked byte range,
 * and ShowDcxPages keeps that range as the run's page before handing the header on, because
 * ShowImage later looks it up there.
 */
#include "inspect/dcx_pages.h"

#include <algorithm>
#include <array>
#include <limits>

#include "inspect/inspect_file.h"
#include "platform/machine/failure.h"
#include "platform/machine/file_access.h"

namespace imglook {
namespace {

constexpr size_t kOffsetBytes = 4;

uint32_t LittleEndian32(std::span<const uint8_t> b) {
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

}  // namespace

bool IsDcx(std::span<const uint8_t> start) {
    return start.size() >= kOffsetBytes && LittleEndian32(start) == kDcxMagic;
}

std::vector<uint32_t> DcxOffsets(std::span<const uint8_t> bytes) {
    std::vector<uint32_t> offsets;
    // Stops before a trailing piece shorter than 4 bytes, so subspan stays within bounds.
    for (size_t at = 0; at + kOffsetBytes <= bytes.size() && offsets.size() < kMostDcxPages;
         at += kOffsetBytes) {
        const uint32_t offset = LittleEndian32(bytes.subspan(at, kOffsetBytes));
        if (offset == 0) break;
        offsets.push_back(offset);
    }
    return offsets;
}

// The index i must be below offsets.size(); it is not checked here.
std::optional<PcxPage> DcxPage(std::span<const uint32_t> offsets, size_t i, int64_t length) {
    // The table: the number, the offsets, and the 0 that ends fewer than 1023.
    const size_t entries = std::min(offsets.size() + 1, kMostDcxPages);
    // Three offsets give 4 entries with the closing 0, so pages may start from byte 4 * 5 = 20; a
    // full table of 1023 ends at 4096.
    const auto tableEnd = static_cast<int64_t>(kOffsetBytes * (1 + entries));
    // 64-bit arithmetic keeps the sums below from wrapping for offsets near the 32-bit limit.
    const int64_t start = offsets[i];
    if (start < tableEnd || start + kHeaderSize > length ||
        start + kHeaderSize + 1 > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    PcxPage page{start, length};
    // The table need not be sorted: with offsets 1000, 5000 and 3000, the first page ends at 3000.
    // Equal offsets do not cut each other short.
    for (const uint32_t other : offsets) {
        if (other > start && other < page.end) page.end = other;
    }
    return page;
}

std::string DcxNote(size_t pages) {
    return "is a DCX file of " + std::to_string(pages) + (pages == 1 ? " page" : " pages") +
           ", not a PCX file; IMGLOOK_MODE=fit shows each page in turn";
}

std::vector<uint32_t> ReadDcxTable() {
    std::array<uint8_t, kOffsetBytes * kMostDcxPages> bytes{};
    // Positions count from 1, so file offset 4 is position 5.
    SeekFile(static_cast<int32_t>(kOffsetBytes + 1), CallSite::DcxTableSeek);
    ReadBytes(bytes, CallSite::DcxTableRead);
    return DcxOffsets(bytes);
}

void ShowDcxPages(std::span<const uint32_t> offsets, const std::string& name) {
    const int64_t length = FileLength(CallSite::DcxTableRead);
    for (size_t i = 0; i < offsets.size(); ++i) {
        // The caller has already opened the file for the first page; showing a page closes it, so
        // later ones open it again.
        if (i > 0) OpenBinaryFile(name, CallSite::DcxPageOpen);
        const std::optional<PcxPage> page = DcxPage(offsets, i, length);
        if (!page) RaiseFailure(FailureCode::BadRecordNumber, CallSite::DcxPageEntry);
        // A header cut by the page's end reads as one cut by a file's end.
        EndReadsAt(page->end);
        SeekFile(static_cast<int32_t>(page->start + 1), CallSite::DcxPageSeek);
        std::array<uint8_t, kHeaderSize> bytes{};
        ReadBytes(bytes, CallSite::DcxPageRead);
        // Must come before ShowPcxPicture, since ShowImage takes the page's start and end from
        // PageOfRun.
        KeepPage(*page);
        ShowPcxPicture(HeaderFromBytes(bytes), name);
    }
}

}  // namespace imglook
