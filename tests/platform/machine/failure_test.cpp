/*
 * Checks how a failure is worded and what a program that raises one leaves on the terminal. Three
 * tests call the lookups directly: a code gives its text, a call site gives a segment and offset,
 * and the report joins the two. The last test runs a body that fails in graphics mode, then
 * searches the captured bytes for the report, the prompt and the return to text mode.
 */
#include "platform/machine/failure.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/machine/adapter.h"
#include "platform/run/program.h"
#include "support/run_harness.h"
#include "util/call_site.h"

namespace imglook {
namespace {

TEST(Failure, ReportForm) {
    EXPECT_EQ(FailureReport(FailureCode::BadFileNameOrNumber, CallSite::InspectOpen),
              "\r\nBad file name or number in module IMGLOOK  at address 1A2F:0031\r\n");
    EXPECT_EQ(FailureReport(FailureCode::DeviceIOError, CallSite::DecodeRead),
              "\r\nDevice I/O error in module IMGLOOK  at address 1B4E:0112\r\n");
}

TEST(Failure, CatalogueTexts) {
    EXPECT_EQ(FailureText(53), "File not found");
    EXPECT_EQ(FailureText(75), "Path/File access error");
    EXPECT_EQ(FailureText(72), "Disk-media error");
    // Codes without a text of their own, here 0 and 200, share one fallback.
    EXPECT_EQ(FailureText(0), "Unprintable error");
    EXPECT_EQ(FailureText(200), "Unprintable error");
}

TEST(Failure, EveryCallSiteHasItsOwnLocation) {
    std::set<std::pair<uint16_t, uint16_t>> seen;
    for (int i = 0; i < static_cast<int>(CallSite::Count); ++i) {
        const FailureLocation at = LocationOf(static_cast<CallSite>(i));
        // The insert reports false when the pair is already in the set, so a shared address fails
        // at the later of the two sites.
        EXPECT_TRUE(seen.insert({at.segment, at.offset}).second) << "site " << i;
    }
}

TEST(Failure, InGraphicsModeTheReportStandsOnTheSecondLine) {
    std::string screen;
    const int status = test::RunBodyAtTerminal(
        [] {
            SetVideoMode(VideoMode::Graphics640x350);
            RaiseFailure(FailureCode::DeviceIOError, CallSite::DecodeRead);
        },
        "k", &screen, DisplayForm::Symbols);
    EXPECT_EQ(status, 1);
    EXPECT_NE(screen.find("\x1b[?1049h\x1b[?25l"), std::string::npos) << "the graphics screen";
    // An 80x25 terminal that tells no cell size (cells of about 1:2.25, 8x18)
    // shows the picture in columns 3 to 77;
    // text line n of the 640x350 screen lies on terminal row n.
    const std::string report = FailureReport(FailureCode::DeviceIOError, CallSite::DecodeRead);
    // The report's own CR LF at each end is cut off (2 bytes in front, 4 in all), since a cursor
    // move places the line here.
    const size_t line2 =
        screen.find("\x1b[2;3H\x1b[0;97;40m" + report.substr(2, report.size() - 4));
    const size_t line4 = screen.find("\x1b[4;3H\x1b[0;97;40mHit any key to return to system");
    EXPECT_NE(line2, std::string::npos)
        << testing::PrintToString(screen.substr(screen.size() - 400));
    EXPECT_NE(line4, std::string::npos);
    EXPECT_LT(line2, line4);
    EXPECT_TRUE(screen.ends_with("\x1b[?25h\x1b[?1049l\x1b[H\x1b[2J"))
        << "back on the normal screen";
    EXPECT_EQ(Adapter().mode, VideoMode::Text80x25);
    EXPECT_EQ(Console().screen.line, 1) << "the start-up text mode is set again, cleared";
}

}  // namespace
}  // namespace imglook
