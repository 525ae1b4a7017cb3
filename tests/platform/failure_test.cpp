/*
 * Checks how a failure is worded, placed and shown. A failure code gives the text and a call site
 * gives the address, and together they form the report. The last test raises a failure in graphics
 * mode and follows it to the terminal, through the key wait and back to text mode.
 */
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/adapter.h"
#include "platform/call_site.h"
#include "platform/program.h"
#include "support/run_harness.h"

namespace imglook {
namespace {

TEST(Failure, ReportForm) {
    const FailureLocation at = LocationOf(CallSite::InspectOpen);
    // Four hex digits, a colon, four more and the closing zero make 10.
    char location[10];
    std::snprintf(location, sizeof location, "%04X:%04X", at.segment, at.offset);
    EXPECT_EQ(FailureReport(FailureCode::BadFileNameOrNumber, CallSite::InspectOpen),
              std::string("\r\nBad file name or number in module IMGLOOK  at address ") + location +
                  "\r\n");
}

TEST(Failure, CatalogueTexts) {
    EXPECT_EQ(FailureText(53), "File not found");
    EXPECT_EQ(FailureText(75), "Path/File access error");
    EXPECT_EQ(FailureText(72), "Disk-media error");
    // Codes without a text of their own share this one.
    EXPECT_EQ(FailureText(0), "Unprintable error");
    EXPECT_EQ(FailureText(200), "Unprintable error");
}

TEST(Failure, EveryCallSiteHasItsOwnLocation) {
    std::set<std::pair<uint16_t, uint16_t>> seen;
    for (int i = 0; i < static_cast<int>(CallSite::Count); ++i) {
        const FailureLocation at = LocationOf(static_cast<CallSite>(i));
        // insert gives false for a pair already present, so two sites with one address fail here.
        EXPECT_TRUE(seen.insert({at.segment, at.offset}).second) << "site " << i;
    }
}

TEST(Failure, InGraphicsModeTheReportStandsOnTheSecondLine) {
    std::string screen;
    const int status = test::RunBodyAtTerminal(
        [] {
            SetVideoMode(VideoMode::Graphics640x480, CallSite::GraphicsModeSwitch);
            // Ends the body, and the run returns status 1. The "k" answers the key wait.
            RaiseFailure(FailureCode::DeviceIOError, CallSite::DecodeRead);
        },
        "k", &screen);
    EXPECT_EQ(status, 1);
    const std::string enter = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
    const std::string leave = "\x1b[?25h\x1b[?1049l\x1b[H\x1b[2J";
    // The report must come after entering the terminal's alternate screen and before leaving it.
    // It starts with CR LF, which puts it on the second line.
    EXPECT_EQ(screen, enter + FailureReport(FailureCode::DeviceIOError, CallSite::DecodeRead) +
                          "\r\nHit any key to return to system\r\n" + leave);
    EXPECT_EQ(Program().adapter.mode, VideoMode::Text80x25);
    EXPECT_EQ(Program().screen.line, 1) << "the start-up text mode is set again, cleared";
}

}  // namespace
}  // namespace imglook
