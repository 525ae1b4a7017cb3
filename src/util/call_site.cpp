#include "util/call_site.h"

#include <array>
#include <cstddef>

namespace imglook {
namespace {

struct SiteLocation {
    CallSite site;
    FailureLocation at;
};

// The segment stands for the routine, the offset for the point just behind the
// failing operation.
constexpr std::array<SiteLocation, static_cast<std::size_t>(CallSite::Count)> kLocations{{
    {CallSite::InspectOpen, {0x1A2F, 0x0031}},     // InspectFile opens the named file
    {CallSite::InspectRead, {0x1A2F, 0x0057}},     // InspectFile reads the header
    {CallSite::InspectClose, {0x1A2F, 0x01C4}},    // InspectFile closes the file after the report
    {CallSite::KeyboardRead, {0x1C03, 0x0012}},    // a key wait reads standard input
    {CallSite::Memory, {0x1C03, 0x00A0}},          // no memory for a record, table or text
    {CallSite::ShowOpen, {0x1B4E, 0x0029}},        // ShowImage opens the file again
    {CallSite::ShowSeek, {0x1B4E, 0x00B3}},        // ShowImage moves behind the header
    {CallSite::DecodeRead, {0x1B4E, 0x0112}},      // DecodeImage reads image data
    {CallSite::ShowClose, {0x1B4E, 0x0168}},       // ShowImage closes the file after the picture
    {CallSite::PaletteLoad, {0x1B4E, 0x0094}},     // SetUpDisplay loads the palette
    {CallSite::TrailerLength, {0x1B9A, 0x0026}},   // SetUpFitDisplay asks the file's length
    {CallSite::TrailerSeek, {0x1B9A, 0x0041}},     // SetUpFitDisplay moves to the 256 colours
    {CallSite::TrailerRead, {0x1B9A, 0x0058}},     // SetUpFitDisplay reads the 256 colours
    {CallSite::FitPaletteLoad, {0x1B9A, 0x00C6}},  // SetUpFitDisplay loads the palette
    {CallSite::FitDecodeRead, {0x1BE3, 0x0131}},   // DecodeFitImage reads image data
    {CallSite::DcxTableSeek, {0x1A2F, 0x0212}},    // InspectFile moves to a DCX file's table
    {CallSite::DcxTableRead, {0x1A2F, 0x0230}},    // InspectFile reads the table
    {CallSite::DcxPageOpen, {0x1A2F, 0x0247}},     // ShowDcxPages opens the file for a page
    {CallSite::DcxPageEntry, {0x1A2F, 0x0263}},    // ShowDcxPages finds a table entry bad
    {CallSite::DcxPageSeek, {0x1A2F, 0x0281}},     // ShowDcxPages moves to a page's header
    {CallSite::DcxPageRead, {0x1A2F, 0x029C}},     // ShowDcxPages reads a page's header
}};

// Each site has one row and each row its own location; the rows may stand in
// any order.
static_assert(
    [] {
        for (std::size_t i = 0; i < kLocations.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                const SiteLocation& a = kLocations[i];
                const SiteLocation& b = kLocations[j];
                if (a.site == b.site) return false;
                if (a.at.segment == b.at.segment && a.at.offset == b.at.offset) return false;
            }
        }
        return true;
    }(),
    "kLocations: one row per CallSite, each with a location of its own");

constexpr auto kLocationBySite = [] {
    std::array<FailureLocation, kLocations.size()> bySite{};
    for (const SiteLocation& row : kLocations) bySite[static_cast<std::size_t>(row.site)] = row.at;
    return bySite;
}();

}  // namespace

FailureLocation LocationOf(CallSite site) {
    return kLocationBySite[static_cast<std::size_t>(site)];
}

}  // namespace imglook
