// The places in the program where an operation can fail. Each has its own
// stable location pair, which the failure report shows.
#pragma once

#include <cstdint>

namespace imglook {

enum class CallSite : uint8_t {
    InspectOpen,
    InspectRead,
    InspectClose,
    KeyboardRead,
    Memory,
    ShowOpen,
    ShowSeek,
    DecodeRead,
    ShowClose,
    PaletteLoad,
    TrailerLength,
    TrailerSeek,
    TrailerRead,
    FitPaletteLoad,
    FitDecodeRead,
    DcxTableSeek,
    DcxTableRead,
    DcxPageOpen,
    DcxPageEntry,
    DcxPageSeek,
    DcxPageRead,
    Count,
};

struct FailureLocation {
    uint16_t segment;
    uint16_t offset;
};

FailureLocation LocationOf(CallSite site);

}  // namespace imglook
