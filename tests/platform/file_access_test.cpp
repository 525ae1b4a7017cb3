// Opening by name, reading at a position, and every way an open can fail.
#include "platform/file_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/program.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

using test::TempDir;

// Byte number p, counted from 1 as SeekFile does, holds p % 256. A test can thus work out the byte
// expected at any position; the 256th is 0.
std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    return bytes;
}

// Runs a whole program on the command tail; the failure text it reported, or
// "" when it ended without one.
std::string FailureOf(const std::string& tail) {
    const test::InProcessRun run = test::RunInProcess(tail);
    // A run that ends normally gives "", which no expected message equals, so a name that opens by
    // mistake shows up as a mismatch.
    if (run.status == 0) return "";
    const std::string prefix = "\r\n";
    const size_t end = run.output.find(" in module IMGLOOK  at address ");
    // Output that does not have the form of a failure report comes back whole behind a "?", so
    // that the mismatch shows what was really printed.
    if (!run.output.starts_with(prefix) || end == std::string::npos) return "?" + run.output;
    return run.output.substr(prefix.size(), end - prefix.size());
}

// Each tail goes through a whole program run, from the command line to the reported text, so the
// order in which a name is checked counts as well. A name with a forbidden character, for
// instance, must be refused as such and not looked up and reported as missing.
TEST(FileAccess, NamesThatCannotBeOpened) {
    TempDir dir;
    dir.Write("file.txt", "x");
    mkdir(dir.Join("subdir").c_str(), 0755);
    // The link points to itself, so following it never reaches a file and the system refuses the
    // open.
    symlink("loop", dir.Join("loop").c_str());
    test::ScopedChdir here(dir.path());
    // Taken before the first run and compared after the last, to show that a failed open leaves no
    // new file behind.
    const std::vector<std::string> before = dir.Listing();

    struct Case {
        std::string tail;
        std::string message;
    };
    // An empty or blank tail is a bad name or number, unlike a name with a forbidden character.
    // Control characters count as forbidden, also U+009B, written as the two bytes C2 9B; its
    // literal is split because the hex escape would otherwise swallow the 2. Device names fail by
    // their mode and drive letters as unavailable. file.txt serves once as a directory, which
    // makes it a bad path and not a missing file.
    const std::vector<Case> cases = {
        {"", "Bad file name or number"},
        {"   ", "Bad file name or number"},
        {" *.pcx", "Bad file name"},
        {" a?.pcx", "Bad file name"},
        {" a\"b", "Bad file name"},
        {" a+b", "Bad file name"},
        {" a,b", "Bad file name"},
        {" a;b", "Bad file name"},
        {" a<b", "Bad file name"},
        {" a=b", "Bad file name"},
        {" a>b", "Bad file name"},
        {" a[b", "Bad file name"},
        {" a]b", "Bad file name"},
        {" a|b", "Bad file name"},
        {" a\x1b[2Jb", "Bad file name"},
        {" a\x7f", "Bad file name"},
        {" a\xc2\x9b"
         "2J",
         "Bad file name"},
        {" ab:c", "Bad file name"},
        {" " + std::string(300, 'n'), "Bad file name"},
        {" c:x.pcx", "Device unavailable"},
        {" kybd:", "Bad file mode"},
        {" scrn:", "Bad file mode"},
        {" cons:", "Bad file mode"},
        {" lpt1:", "Bad file mode"},
        {" lpt3:", "Bad file mode"},
        {" com1:9600,n,8,1", "Bad file mode"},
        {" com2:", "Bad file mode"},
        {" pipe:x", "Device unavailable"},
        {" missing.pcx", "File not found"},
        {" nodir/x.pcx", "Path not found"},
        {" file.txt/x.pcx", "Path not found"},
        {" subdir", "Path/File access error"},
        {" loop", "Path/File access error"},
    };
    for (const Case& c : cases) {
        // PrintToString escapes control bytes, so a failing tail can be read without disturbing
        // the terminal.
        EXPECT_EQ(FailureOf(c.tail), c.message) << testing::PrintToString(c.tail);
    }
    EXPECT_EQ(dir.Listing(), before) << "nothing is ever created";
}

// Each part of the path is matched by itself, an exact name before any other. Needs a file system
// that tells case apart, or aB and Ab would be one file.
TEST(FileAccess, NamesMatchWithoutRegardToCase) {
    TempDir dir;
    mkdir(dir.Join("Pics").c_str(), 0755);
    dir.Write("Pics/sunset.pcx", "s");
    dir.Write("Pics/aB", "lower b");
    dir.Write("Pics/Ab", "upper A");
    dir.Write("Pics/XY", "exact");
    dir.Write("Pics/xy", "folded");
    test::ScopedChdir here(dir.path());
    EXPECT_EQ(ResolveName("PICS/SUNSET.PCX"), "Pics/sunset.pcx");
    // 'A' (0x41) sorts before 'a' (0x61), so Ab comes before aB, whatever order the directory
    // lists them in.
    EXPECT_EQ(ResolveName("PICS/AB"), "Pics/Ab") << "the first match in byte order";
    EXPECT_EQ(ResolveName("PICS/XY"), "Pics/XY") << "an exact match wins";
    // Dots and doubled slashes are kept as written; only names are replaced.
    EXPECT_EQ(ResolveName("./PICS//../PICS/XY"), "./Pics//../Pics/XY");
    EXPECT_EQ(ResolveName(dir.path() + "/PICS/SUNSET.PCX"), dir.path() + "/Pics/sunset.pcx");
    // With no match the name comes back unchanged, and the open that follows can report it.
    EXPECT_EQ(ResolveName("NOPE/SUNSET.PCX"), "NOPE/SUNSET.PCX");
}

// The open file is part of the program's state and not of the fixture. Each test therefore starts
// a fresh console and closes what it opened, or the next test would find the file still open.
class OpenFile : public testing::Test {
  protected:
    void SetUp() override { test::StartConsoleOnly(&output_); }
    void TearDown() override { CloseFileQuietly(); }

    std::vector<uint8_t> Read(size_t count) {
        // Filled with 0xEE first, so a zero in the result was written by ReadBytes and is not left
        // from the buffer.
        std::vector<uint8_t> bytes(count, 0xEE);
        ReadBytes(bytes, CallSite::InspectRead);
        return bytes;
    }
    // Counts the bytes before the next read from 0, whereas SeekFile numbers bytes from 1: after
    // reading byte 70001 it is 70001.
    int64_t Position() const { return Program().file.position; }

    TempDir dir_;
    std::string output_;
};

// Of 128 bytes asked for, 100 come from the file and 28 are zeros. The position stops at the real
// end, so reading on gives more zeros without moving it.
TEST_F(OpenFile, ShortReadsAreFilledWithZeros) {
    OpenBinaryFile(dir_.Write("f", Counting(100)), CallSite::InspectOpen);
    std::vector<uint8_t> expected = Counting(100);
    expected.resize(128, 0);
    EXPECT_EQ(Read(128), expected);
    EXPECT_EQ(Position(), 100);
    EXPECT_EQ(Read(1), std::vector<uint8_t>{0});
    EXPECT_EQ(Position(), 100);
}

TEST_F(OpenFile, SeekPastTheHeaderOfAHeaderOnlyFile) {
    OpenBinaryFile(dir_.Write("f", Counting(128)), CallSite::InspectOpen);
    // Byte 129 is the first one after a file of 128. Going there is allowed and simply reads as
    // zeros.
    SeekFile(129, CallSite::InspectRead);
    EXPECT_EQ(Read(1), std::vector<uint8_t>{0});
    EXPECT_EQ(Read(1), std::vector<uint8_t>{0});
    EXPECT_EQ(Position(), 128);
}

TEST_F(OpenFile, LastByteThenZero) {
    // Long enough that the jump back to 70000 leaves the bytes read last. The last byte is 200000
    // % 256 = 64, and the two at 70000 are 112 and 113.
    OpenBinaryFile(dir_.Write("f", Counting(200000)), CallSite::InspectOpen);
    SeekFile(200000, CallSite::InspectRead);
    EXPECT_EQ(Read(1), std::vector<uint8_t>{static_cast<uint8_t>(200000 % 256)});
    EXPECT_EQ(Read(1), std::vector<uint8_t>{0});
    SeekFile(70000, CallSite::InspectRead);  // back across the read-ahead
    EXPECT_EQ(Read(2), (std::vector<uint8_t>{static_cast<uint8_t>(70000 % 256),
                                             static_cast<uint8_t>(70001 % 256)}));
    EXPECT_EQ(Position(), 70001);
}

TEST_F(OpenFile, ReadOnlyFileOpensAndReads) {
    const std::string path = dir_.Write("ro", Counting(3));
    // Takes away the right to write, so an open that also asked for writing would be refused to an
    // ordinary user.
    chmod(path.c_str(), 0444);
    OpenBinaryFile(path, CallSite::InspectOpen);
    EXPECT_EQ(Read(3), Counting(3));
}

TEST_F(OpenFile, DevicesAreReadAsTheyDeliver) {
    // Found as /dev/null by the same matching without regard to case.
    OpenBinaryFile("/DEV/NULL", CallSite::InspectOpen);
    EXPECT_TRUE(Program().file.isDevice);
    SeekFile(129, CallSite::InspectRead);  // no positioning on a device
    EXPECT_EQ(Read(4), std::vector<uint8_t>(4, 0));
    // The device delivers no bytes, so the zeros are filling and the position does not move.
    EXPECT_EQ(Position(), 0);
}

TEST_F(OpenFile, CloseWithNothingOpenDoesNothing) {
    CloseFile(CallSite::InspectClose);
    CloseFile(CallSite::InspectClose);
    EXPECT_FALSE(Program().file.open);
}

TEST(FileAccessFailures, SeekToZeroIsABadRecordNumber) {
    // The body is a lambda without captures, so it can reach the path only through a static.
    static std::string path;
    TempDir dir;
    path = dir.Write("f", Counting(10));
    std::string output;
    const int status = test::RunBody(
        [] {
            OpenBinaryFile(path, CallSite::InspectOpen);
            // Bytes are numbered from 1, so 0 lies before the first one. The failure names the
            // site passed here, not that of the open.
            SeekFile(0, CallSite::InspectRead);
        },
        &output);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, FailureReport(FailureCode::BadRecordNumber, CallSite::InspectRead));
    EXPECT_FALSE(Program().file.open) << "the end closes the file";
}

}  // namespace
}  // namespace imglook
