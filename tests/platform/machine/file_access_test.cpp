// Opening by name, reading at a position, and every way an open can fail.
#include "platform/machine/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine/failure.h"
#include "platform/run/program.h"
#include "platform/run/run.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

using test::TempDir;

// Byte i holds i + 1 modulo 256, so the byte at file position p, counted from 1 as SeekFile
// counts, holds p % 256. A test can thus tell from a value which position was read: position 70000
// holds 112.
std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    return bytes;
}

// Runs a whole program on the command tail; the failure text it reported, or
// "" when it ended without one.
std::string FailureOf(const std::string& tail, bool utf8Terminal = true) {
    const test::InProcessRun run = test::RunInProcess(tail, "", utf8Terminal);
    // A run that ends with status 0 counts as no failure, whatever it printed.
    if (run.status == 0) return "";
    const std::string prefix = "\r\n";
    const size_t end = run.output.find(" in module IMGLOOK  at address ");
    // Output of another form comes back whole behind a "?", so it matches no expected message and
    // shows up in the test's error.
    if (!run.output.starts_with(prefix) || end == std::string::npos) return "?" + run.output;
    // For "\r\nFile not found in module ..." the marker starts at 16, and the 14 characters from 2
    // on are the message.
    return run.output.substr(prefix.size(), end - prefix.size());
}

TEST(FileAccess, NamesThatCannotBeOpened) {
    TempDir dir;
    dir.Write("file.txt", "x");
    ASSERT_EQ(mkdir(dir.Join("subdir").c_str(), 0755), 0);
    // The link points to itself, so following it can't reach a file and the open fails for a
    // reason other than a missing name.
    ASSERT_EQ(symlink("loop", dir.Join("loop").c_str()), 0);
    test::ScopedChdir here(dir.path());
    // Taken after the fixtures are made and compared after the last case, so a file created by any
    // of the runs would show.
    const std::vector<std::string> before = dir.Listing();

    struct Case {
        std::string tail;
        std::string message;
        bool utf8Terminal = true;  // the locale's characters are UTF-8, else 8-bit
    };
    // Each tail starts with the blank that parts it from the program name, except the empty one.
    // Some literals are split after \x9b because a hex escape takes in every hex digit that
    // follows: unsplit, the 2 of "2J" would become part of the escape.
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
        // Bytes that the user's terminal would take as a control: in UTF-8
        // the encoded C1 controls, in an 8-bit terminal any byte 80h to 9Fh.
        // A byte that is no UTF-8 is none: a UTF-8 terminal shows it as a
        // replacement character.
        {" AB\x9b"
         "2JCD.pcx",
         "File not found"},
        {" caf\xe9.pcx", "File not found"},
        {" \xed\xa0\x80.pcx", "File not found"},  // a surrogate
        {" \xc3", "File not found"},              // cut off
        {" caf\xc3\xa9.pcx", "File not found"},
        {" \xf0\x9f\x98\x80.pcx", "File not found"},
        {" AB\x9b"
         "2JCD.pcx",
         "Bad file name", false},
        {" \xc2\x9b"
         "2J",
         "Bad file name", false},
        {" \xc3\x89.pcx", "Bad file name", false},  // É in UTF-8 holds 89h
        {" caf\xe9.pcx", "File not found", false},
        {" caf\xc3\xa9.pcx", "File not found", false},
        // The bidirectional controls, which make x<RLO>gnp.pcx read as
        // xxcp.png, are refused as the C1 are; their neighbours are no
        // controls.
        {" x\xe2\x80\xaegnp.pcx", "Bad file name"},  // U+202E
        {" \xe2\x80\xaa.pcx", "Bad file name"},      // U+202A
        {" \xe2\x80\xab.pcx", "Bad file name"},      // U+202B
        {" \xe2\x80\xac.pcx", "Bad file name"},      // U+202C
        {" \xe2\x80\xad.pcx", "Bad file name"},      // U+202D
        {" \xe2\x81\xa6.pcx", "Bad file name"},      // U+2066
        {" \xe2\x81\xa7.pcx", "Bad file name"},      // U+2067
        {" \xe2\x81\xa8.pcx", "Bad file name"},      // U+2068
        {" a\xe2\x81\xa9", "Bad file name"},         // U+2069
        {" \xe2\x80\xa9.pcx", "File not found"},     // U+2029
        {" \xe2\x80\xaf.pcx", "File not found"},     // U+202F
        {" \xe2\x81\xa5.pcx", "File not found"},     // U+2065
        {" \xe2\x81\xaa.pcx", "File not found"},     // U+206A
        {" \xe2\x80\xae", "Bad file name", false},   // 80h: a C1 in 8-bit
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
        EXPECT_EQ(FailureOf(c.tail, c.utf8Terminal), c.message)
            << testing::PrintToString(c.tail) << (c.utf8Terminal ? " in UTF-8" : " in 8-bit");
    }
    EXPECT_EQ(dir.Listing(), before) << "nothing is ever created";
}

TEST(FileAccess, TheLocaleSaysWhetherTheTerminalIsUtf8) {
    struct Case {
        const char* lcAll;
        const char* lang;
        bool utf8;
    };
    // LC_ALL outranks LANG when it is not empty, so {"C", "C.UTF-8"} is not UTF-8, while an empty
    // LC_ALL lets LANG decide.
    const Case cases[] = {
        {"C", "C.UTF-8", false},
        {"POSIX", "", false},
        {"C.UTF-8", "C", true},
        {"", "C.UTF-8", true},
        {"xx_YY.UTF-8", "", true},  // not installed here: its name tells
        {"xx_YY.utf8", "", true},
        {"xx_YY.ISO-8859-1", "", false},
        {"", "", false},
        {"C.UTF-8@euro", "", true},  // a modifier after the codeset
        // No codeset in the name: the definition tells, and one not
        // installed is C, whatever LANG says.
        {"xx_YY", "C.UTF-8", false},
    };
    const char* const names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    // The values are copied into strings because the pointers from getenv may not outlive the
    // setenv and unsetenv calls below.
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : names) {
        if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    }
    for (const Case& c : cases) {
        // LC_CTYPE ranks between LC_ALL and LANG; left set, it would hide LANG in the cases where
        // LC_ALL is empty.
        unsetenv("LC_CTYPE");
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(LocaleIsUtf8(), c.utf8) << "LC_ALL=" << c.lcAll << " LANG=" << c.lang;
    }
    // All three are removed first, so that a variable that was not set before the test is unset
    // again after it; then the saved ones are put back.
    for (const char* name : names) unsetenv(name);
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
}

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
    // Neither aB nor Ab is an exact match for AB. "Ab" wins because A (41h) sorts before a (61h),
    // although aB was written first.
    EXPECT_EQ(ResolveName("PICS/AB"), "Pics/Ab") << "the first match in byte order";
    EXPECT_EQ(ResolveName("PICS/XY"), "Pics/XY") << "an exact match wins";
    // Only the spelling of the names changes: the dots and the doubled slash stay as they were
    // given.
    EXPECT_EQ(ResolveName("./PICS//../PICS/XY"), "./Pics//../Pics/XY");
    EXPECT_EQ(ResolveName(dir.path() + "/PICS/SUNSET.PCX"), dir.path() + "/Pics/sunset.pcx");
    // When a directory on the way has no match, the name comes back unchanged, and the open that
    // follows can report the failure.
    EXPECT_EQ(ResolveName("NOPE/SUNSET.PCX"), "NOPE/SUNSET.PCX");
}

// The open file is state outside the fixture, reached through BinaryFileState(). TearDown
// therefore closes whatever a test left open, so that the next test starts with none; it runs
// before dir_ is destroyed.
class OpenFile : public testing::Test {
  protected:
    void SetUp() override { test::StartConsoleOnly(&output_); }
    void TearDown() override { CloseFileQuietly(); }

    std::vector<uint8_t> Read(size_t count) {
        // Filled with EEh beforehand, so a zero in the result was put there by ReadBytes and is
        // not left over from the buffer.
        std::vector<uint8_t> bytes(count, 0xEE);
        ReadBytes(bytes, CallSite::InspectRead);
        return bytes;
    }
    // Counts the bytes before the next one to read, so it is one less than the position SeekFile
    // would take for that byte.
    int64_t Position() const { return BinaryFileState().position; }

    TempDir dir_;
    std::string output_;
};

TEST_F(OpenFile, ShortReadsAreFilledWithZeros) {
    OpenBinaryFile(dir_.Write("f", Counting(100)), CallSite::InspectOpen);
    std::vector<uint8_t> expected = Counting(100);
    // The 28 bytes past the end are expected as zeros, and the position stops at 100 rather than
    // going on to 128.
    expected.resize(128, 0);
    EXPECT_EQ(Read(128), expected);
    EXPECT_EQ(Position(), 100);
    EXPECT_EQ(Read(1), std::vector<uint8_t>{0});
    EXPECT_EQ(Position(), 100);
}

TEST_F(OpenFile, SeekPastTheHeaderOfAHeaderOnlyFile) {
    OpenBinaryFile(dir_.Write("f", Counting(128)), CallSite::InspectOpen);
    // Position 129 is offset 128, exactly the file's size: seeking there is allowed, and reads
    // give zeros without moving on.
    SeekFile(129, CallSite::InspectRead);
    EXPECT_EQ(Read(1), std::vector<uint8_t>{0});
    EXPECT_EQ(Read(1), std::vector<uint8_t>{0});
    EXPECT_EQ(Position(), 128);
}

TEST_F(OpenFile, LastByteThenZero) {
    // The file is longer than the 65536 bytes of read-ahead, so reaching its end and going back to
    // 70000 can't both be served from one buffer.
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
    // An open that also asked for write access would be refused here, unless the tests run as
    // root.
    chmod(path.c_str(), 0444);
    OpenBinaryFile(path, CallSite::InspectOpen);
    EXPECT_EQ(Read(3), Counting(3));
}

TEST_F(OpenFile, DevicesAreReadAsTheyDeliver) {
    // A FIFO with no writer opens at once and reads as its end.
    ASSERT_EQ(mkfifo(dir_.Join("fifo").c_str(), 0600), 0);
    // The capitals of /DEV/NULL also take the open through the matching of names without regard to
    // case.
    for (const std::string& name : {std::string("/DEV/NULL"), dir_.Join("fifo")}) {
        SCOPED_TRACE(name);
        OpenBinaryFile(name, CallSite::InspectOpen);
        EXPECT_TRUE(BinaryFileState().isDevice);
        SeekFile(129, CallSite::InspectRead);  // no positioning on a device
        EXPECT_EQ(Read(4), std::vector<uint8_t>(4, 0));
        EXPECT_EQ(Position(), 0);
        CloseFile(CallSite::InspectClose);
    }
}

// Past the read end every way of reading finds what it finds past a file's
// end: zeros, no bytes at hand, no hole; until the file is opened again.
TEST_F(OpenFile, TheReadEndIsTheEndOfTheFile) {
    const std::vector<uint8_t> bytes = Counting(200000);
    const std::string path = dir_.Write("f", bytes);
    OpenBinaryFile(path, CallSite::InspectOpen);
    // The limit counts bytes from the start: positions 1 to 70005 stay readable. From 70001 that
    // leaves five bytes, and the other three of the eight read are zeros.
    EndReadsAt(70005);
    SeekFile(70001, CallSite::InspectRead);
    std::vector<uint8_t> expected(bytes.begin() + 70000, bytes.begin() + 70005);
    expected.resize(8, 0);
    EXPECT_EQ(Read(8), expected);
    EXPECT_EQ(Position(), 70005);
    EXPECT_TRUE(FileBytesAhead(CallSite::InspectRead).empty());
    SeekFile(1, CallSite::InspectRead);  // bytes at hand end at the read end
    EXPECT_EQ(FileBytesAhead(CallSite::InspectRead).size(), 65536u);
    // Position 65537 is offset 65536, so 4469 bytes remain before the read end.
    SeekFile(65537, CallSite::InspectRead);
    EXPECT_EQ(FileBytesAhead(CallSite::InspectRead).size(), 70005u - 65536u);
    // A negative value lifts the limit, and bytes of the file past 70005 are at hand again.
    EndReadsAt(-1);
    EXPECT_EQ(FileBytesAhead(CallSite::InspectRead).size(), 65536u) << "the whole read-ahead";
    EndReadsAt(10);
    OpenBinaryFile(path, CallSite::InspectOpen);
    // Had the limit of 10 outlived the open, the last two bytes would be zeros instead of 11 and
    // 12.
    EXPECT_EQ(Read(12), Counting(12)) << "a new open has no read end";
}

TEST_F(OpenFile, AHoleEndsAtTheReadEnd) {
    // Data, a hole of 3 blocks, data.
    std::vector<uint8_t> bytes = Counting(5 * 4096);
    std::fill(bytes.begin() + 4096, bytes.begin() + 4 * 4096, 0);
    const std::string path = dir_.Write("f", bytes);
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Punching a hole must be combined with keeping the size. The call fails on a file system that
    // has no holes, and the test then stops here.
    ASSERT_EQ(fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 4096, 3 * 4096), 0);
    close(fd);
    OpenBinaryFile(path, CallSite::InspectOpen);
    // Offset 4096 is the hole's first byte, so all 12288 bytes of it lie ahead.
    SeekFile(4097, CallSite::InspectRead);
    EXPECT_EQ(ZeroBytesAhead(), 3 * 4096);
    // The limit falls inside the hole, at 12288: from offset 4096 only 8192 zeros remain.
    EndReadsAt(3 * 4096);
    EXPECT_EQ(ZeroBytesAhead(), 2 * 4096) << "the hole known already";
    SeekFile(2 * 4096 + 1, CallSite::InspectRead);
    EXPECT_EQ(ZeroBytesAhead(), 4096);
    // Skipping brings the position to the read end. The hole itself runs on to 16384, but neither
    // zeros nor bytes are offered past the limit.
    SkipBytes(4096);
    EXPECT_EQ(ZeroBytesAhead(), 0);
    EXPECT_TRUE(FileBytesAhead(CallSite::InspectRead).empty());
    OpenBinaryFile(path, CallSite::InspectOpen);
    // Here the limit is set before the hole is looked for, the other order from above: 8192 - 4096
    // leaves 4096.
    EndReadsAt(2 * 4096);
    SeekFile(4097, CallSite::InspectRead);
    EXPECT_EQ(ZeroBytesAhead(), 4096) << "a hole found anew";
}

TEST_F(OpenFile, ADeviceStopsAtTheReadEnd) {
    const std::string fifo = dir_.Join("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    OpenBinaryFile(fifo, CallSite::InspectOpen);
    // The reading end must be open already: a non-blocking open for writing fails on a FIFO that
    // nobody reads.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::vector<uint8_t> bytes = Counting(100);
    ASSERT_EQ(write(writer, bytes.data(), bytes.size()), 100);
    EndReadsAt(10);
    std::vector<uint8_t> expected = Counting(6);
    EXPECT_EQ(Read(6), expected);
    // Bytes 7 to 10 are the last before the limit. The two zeros stand for its end, though the
    // writer sent 100 bytes.
    expected = {7, 8, 9, 10, 0, 0};
    EXPECT_EQ(Read(6), expected);
    EXPECT_TRUE(FileBytesAhead(CallSite::InspectRead).empty());
    EXPECT_EQ(ZeroBytesAhead(), 0);
    close(writer);
}

TEST_F(OpenFile, CloseWithNothingOpenDoesNothing) {
    CloseFile(CallSite::InspectClose);
    CloseFile(CallSite::InspectClose);
    EXPECT_FALSE(BinaryFileState().isOpen);
}

TEST(FileAccessFailures, SeekToZeroIsABadRecordNumber) {
    // Static, so that the lambda below can use it without a capture.
    static std::string path;
    TempDir dir;
    path = dir.Write("f", Counting(10));
    std::string output;
    const int status = test::RunBody(
        [] {
            OpenBinaryFile(path, CallSite::InspectOpen);
            // Positions count from 1, so 0 is refused. The report names the seek's call site, not
            // that of the open.
            SeekFile(0, CallSite::InspectRead);
        },
        &output);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, FailureReport(FailureCode::BadRecordNumber, CallSite::InspectRead));
    EXPECT_FALSE(BinaryFileState().isOpen) << "the end closes the file";
}

}  // namespace
}  // namespace imglook
