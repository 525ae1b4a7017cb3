// The decoder's effects on video memory, against worked examples and against
// a plain byte-by-byte decoder on random files.
#include "display/decode_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pcx_writer.h"
#include "platform/machine/adapter.h"
#include "platform/machine/file_access.h"
#include "platform/run/program.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

// A value that no worked example stores, so a plane byte that still holds it was not written.
constexpr uint8_t kUntouched = 0x5A;

using Planes = std::vector<uint8_t>;  // 4 x 64 KiB, as the adapter holds them

struct Decoded {
    Planes memory;
    // Offset in the file, from 0, of the next byte to read: 128 when no image data was read.
    int64_t position;
    uint8_t mapMask;
};

// The three fields that DecodePlainly goes by; negative numbers and a yMin above yMax pass through
// unchanged.
PcxHeader LinesHeader(int16_t yMin, int16_t yMax, int16_t bytesPerLine) {
    PcxHeader h = StandardHeader(480);
    h.yMin = yMin;
    h.yMax = yMax;
    h.bytesPerLine = bytesPerLine;
    return h;
}

// Decodes the file at path with the program's decoder, from video memory
// filled with kUntouched.
Decoded DecodeFileWithProgram(const std::string& path, const PcxHeader& header) {
    std::string out;
    test::StartConsoleOnly(&out);
    Facts().header = header;
    SetVideoMode(VideoMode::Graphics640x480);
    FillVideoBytes(0, kUntouched, kPlaneSize);
    // All four planes open. A picture without lines leaves this mask as it is, which the worked
    // examples check.
    SetMapMask(0x0F);
    OpenBinaryFile(path, CallSite::ShowOpen);
    // Seek positions count from 1 here, so 129 is offset 128, the first byte behind the header.
    SeekFile(129, CallSite::ShowSeek);
    DecodeImage();
    const PlaneMemory& memory = Adapter().memory;
    Decoded d{{memory.begin(), memory.end()}, BinaryFileState().position, Adapter().mapMask};
    CloseFileQuietly();
    return d;
}

// Decodes data behind the header with the program's decoder.
Decoded DecodeWithProgram(const test::TempDir& dir, const PcxHeader& header,
                          const std::vector<uint8_t>& data) {
    return DecodeFileWithProgram(dir.Write("image.pcx", PcxFileBytes(header, data)), header);
}

// The decoding algorithm step by step: one byte read at a time, one store at
// a time through the map mask.
Decoded DecodePlainly(const PcxHeader& h, const std::vector<uint8_t>& data) {
    Decoded d{Planes(4 * kPlaneSize, kUntouched), 128, 0x0F};
    size_t next = 0;
    // Past the end of the data a read gives 0 and next stays put, so missing bytes decode as
    // literal zeros and the position stops at the end of the file.
    const auto read = [&]() -> uint8_t { return next < data.size() ? data[next++] : 0; };
    // 32 bits wide, as is y: with yMax at 32767 a 16-bit y could not pass it and the loop would
    // not end.
    const int32_t last = h.yMax;
    for (int32_t y = h.yMin; y <= last; ++y) {
        const int32_t lineStart = y * 80;
        int32_t videoOffset = lineStart;
        const int32_t lineEnd = lineStart + h.bytesPerLine;
        int16_t plane = 1;
        const auto store = [&](uint8_t v) {
            for (int p = 0; p < 4; ++p) {
                if (d.mapMask >> p & 1)
                    d.memory[static_cast<size_t>(p * kPlaneSize + (videoOffset & 0xFFFF))] = v;
            }
            ++videoOffset;
            // Tested after the store, so a line of 0 or negative length still takes one byte in
            // each plane. The next plane begins again at the line's start.
            if (videoOffset >= lineEnd) {
                videoOffset = y * 80;
                ++plane;
            }
        };
        while (plane <= 4) {
            d.mapMask = static_cast<uint8_t>(1 << (plane - 1));
            const uint8_t b = read();
            if (b < 0xC0) {
                store(b);
            } else {
                // The low six bits count the run: C3 7F stores 7F three times. With C0 the value
                // byte is read all the same and nothing is stored.
                const int count = b & 0x3F;
                const uint8_t value = read();
                // A run goes on into the next plane but not into the next line: what is left when
                // plane 4 is full is dropped. With one byte a plane, C5 AB fills the four planes
                // and loses its fifth AB.
                for (int i = 0; i < count && plane <= 4; ++i) {
                    // The store before may have moved on to the next plane, so the mask is set
                    // anew for each byte.
                    d.mapMask = static_cast<uint8_t>(1 << (plane - 1));
                    store(value);
                }
            }
        }
    }
    d.position = 128 + static_cast<int64_t>(next);
    return d;
}

// Bytes that one plane holds from offset on when the decode is over; a byte that a later line
// overwrites is listed with its last value.
struct Store {
    int plane;  // 1 to 4
    int offset;
    std::vector<uint8_t> bytes;
};

struct Example {
    const char* what;
    int16_t yMin, yMax, bytesPerLine;
    std::vector<uint8_t> data;
    std::vector<Store> stores;  // everything else keeps its old value
    // Bytes read from data; the zeros supplied after its end do not count.
    int consumed;
};

std::vector<uint8_t> Repeat(uint8_t value, int count) {
    return std::vector<uint8_t>(static_cast<size_t>(count), value);
}

TEST(DecodeImage, WorkedExamples) {
    // With two bytes a line, C3 7F 05 puts 7F 7F in plane 1 and 7F 05 in plane 2, and the missing
    // data makes planes 3 and 4 zero. With 81 bytes a line, FF 11 D2 11 is 63 + 18 bytes of 11h;
    // the last of them falls on offset 80, where the next line starts and its AA replaces it.
    const std::vector<Example> examples = {
        {"a short line",
         3,
         3,
         2,
         {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x01, 0x02},
         {{1, 240, {0x12, 0x34}},
          {2, 240, {0x56, 0x78}},
          {3, 240, {0x9A, 0xBC}},
          {4, 240, {0x01, 0x02}}},
         8},
        {"a run across a plane boundary",
         0,
         0,
         2,
         {0xC3, 0x7F, 0x05},
         {{1, 0, {0x7F, 0x7F}}, {2, 0, {0x7F, 0x05}}, {3, 0, {0, 0}}, {4, 0, {0, 0}}},
         3},
        {"a run past the end of plane 4",
         0,
         1,
         2,
         {0, 0, 0, 0, 0, 0, 0, 0xC3, 0x11, 0x22},
         {{1, 0, {0, 0}},
          {2, 0, {0, 0}},
          {3, 0, {0, 0}},
          {4, 0, {0, 0x11}},
          {1, 80, {0x22, 0}},
          {2, 80, {0, 0}},
          {3, 80, {0, 0}},
          {4, 80, {0, 0}}},
         10},
        {"a run count of 0",
         0,
         0,
         1,
         {0xC0, 0x55, 0x07},
         {{1, 0, {0x07}}, {2, 0, {0}}, {3, 0, {0}}, {4, 0, {0}}},
         3},
        {"a high value through a run",
         0,
         0,
         1,
         {0xC1, 0xFF, 0xC1, 0xC0, 0xC1, 0xC1, 0xC1, 0xFE},
         {{1, 0, {0xFF}}, {2, 0, {0xC0}}, {3, 0, {0xC1}}, {4, 0, {0xFE}}},
         8},
        {"data ending right after the header",
         0,
         1,
         80,
         {},
         {{1, 0, Repeat(0, 160)},
          {2, 0, Repeat(0, 160)},
          {3, 0, Repeat(0, 160)},
          {4, 0, Repeat(0, 160)}},
         0},
        {"yMin above yMax", 5, 4, 80, {0x12, 0x34}, {}, 0},
        {"lines past 64 KiB wrap",
         820,
         820,
         1,
         {1, 2, 3, 4},
         {{1, 64, {1}}, {2, 64, {2}}, {3, 64, {3}}, {4, 64, {4}}},
         4},
        {"a negative yMin",
         -1,
         -1,
         2,
         {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
         {{1, 65456, {0x11, 0x22}},
          {2, 65456, {0x33, 0x44}},
          {3, 65456, {0x55, 0x66}},
          {4, 65456, {0x77, 0x88}}},
         8},
        {"bytesPerLine 0: one byte per plane, a run spread over them",
         0,
         1,
         0,
         {0xC5, 0xAB, 0x01, 0x02, 0x03, 0x04},
         {{1, 0, {0xAB}},
          {2, 0, {0xAB}},
          {3, 0, {0xAB}},
          {4, 0, {0xAB}},
          {1, 80, {1}},
          {2, 80, {2}},
          {3, 80, {3}},
          {4, 80, {4}}},
         6},
        {"negative bytesPerLine",
         2,
         2,
         -7,
         {9, 8, 7, 6},
         {{1, 160, {9}}, {2, 160, {8}}, {3, 160, {7}}, {4, 160, {6}}},
         4},
        {"bytesPerLine 81 runs into the next line",
         0,
         1,
         81,
         {0xFF, 0x11, 0xD2, 0x11, 0xFF, 0x22, 0xD2, 0x22, 0xFF, 0x33, 0xD2, 0x33, 0xFF, 0x44, 0xD2,
          0x44, 0xC1, 0xAA},
         {{1, 0, Repeat(0x11, 80)},
          {2, 0, Repeat(0x22, 80)},
          {3, 0, Repeat(0x33, 80)},
          {4, 0, Repeat(0x44, 80)},
          {1, 80, {0xAA}},
          {1, 81, Repeat(0, 80)},
          {2, 80, Repeat(0, 81)},
          {3, 80, Repeat(0, 81)},
          {4, 80, Repeat(0, 81)}},
         18},
    };
    test::TempDir dir;
    for (const Example& e : examples) {
        SCOPED_TRACE(e.what);
        const Decoded got =
            DecodeWithProgram(dir, LinesHeader(e.yMin, e.yMax, e.bytesPerLine), e.data);
        // Starting from untouched planes makes a store outside the listed ones fail too.
        Planes expected(4 * kPlaneSize, kUntouched);
        for (const Store& s : e.stores) {
            for (size_t i = 0; i < s.bytes.size(); ++i) {
                expected[static_cast<size_t>((s.plane - 1) * kPlaneSize + s.offset) + i] =
                    s.bytes[i];
            }
        }
        EXPECT_TRUE(got.memory == expected);
        for (size_t i = 0; i < expected.size() && got.memory != expected; ++i) {
            if (got.memory[i] != expected[i]) {
                ADD_FAILURE() << "first difference: plane " << i / kPlaneSize + 1 << " offset "
                              << i % kPlaneSize;
                break;
            }
        }
        EXPECT_EQ(got.position, 128 + e.consumed);
        // Plane 4's mask after at least one line, the caller's own after none.
        EXPECT_EQ(got.mapMask, e.yMin <= e.yMax ? 0x08 : 0x0F);
    }
}

// Random image data: literals, runs of every count, high data values.
std::vector<uint8_t> RandomData(std::mt19937& rng, size_t length) {
    std::vector<uint8_t> data;
    std::uniform_int_distribution<int> kind(0, 9), byte(0, 255), literal(0, 0xBF), count(0, 63);
    while (data.size() < length) {
        const int k = kind(rng);
        if (k < 6) {
            data.push_back(static_cast<uint8_t>(literal(rng)));
        } else {
            data.push_back(static_cast<uint8_t>(0xC0 | (k == 9 ? count(rng) : count(rng) % 6)));
            data.push_back(static_cast<uint8_t>(byte(rng)));
        }
    }
    // A run adds two bytes and can overshoot by one. The cut may leave a run byte without its
    // value, which then reads as 0.
    data.resize(length);
    return data;
}

TEST(DecodeImage, MatchesThePlainAlgorithmOnRandomFiles) {
    // A fixed seed repeats the same files. One generator serves the shapes in turn, so a change to
    // one shape changes the files of those after it.
    std::mt19937 rng(20261222);
    test::TempDir dir;
    struct Shape {
        const char* what;
        int yMin, yMinTo;  // the range of yMin
        // The range of yMax - yMin, one less than the number of lines; -1 and -2 give a picture
        // without lines.
        int lines, linesTo;
        int width, widthTo;  // bytesPerLine
        int files;
        bool hole = false;  // the file holds a hole of zeros (sparse) in the middle
    };
    // Line starts repeat after 4096 lines, as 4096 x 80 is 5 x 65536, so in the shapes with more
    // lines than that, later lines start at the same offsets as earlier ones.
    const Shape shapes[] = {
        {"short pictures", -120, 900, -2, 40, -3, 170, 300},
        // Tall pictures whose early lines the later ones overwrite whole.
        {"wide lines, more than a plane tall", -100, 100, 780, 900, 1900, 2100, 3},
        {"narrow lines past one cycle of line starts", -300, 300, 4090, 4300, -3, 20, 3},
        {"wide lines over a hole", -100, 100, 1500, 1700, 1900, 2100, 2, true},
        {"narrow lines over a hole", -300, 300, 8000, 9000, 60, 79, 2, true},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        std::uniform_int_distribution<int> start(shape.yMin, shape.yMinTo),
            lines(shape.lines, shape.linesTo), width(shape.width, shape.widthTo), fraction(0, 120);
        for (int i = 0; i < shape.files; ++i) {
            const auto yMin = static_cast<int16_t>(start(rng));
            const auto yMax = static_cast<int16_t>(yMin + lines(rng));
            const auto bytesPerLine = static_cast<int16_t>(width(rng));
            const PcxHeader h = LinesHeader(yMin, yMax, bytesPerLine);
            // The number of stores that the picture takes: lines x 4 planes x bytes, with at least
            // one byte a plane.
            const int64_t full = std::max(0, yMax - yMin + 1) * 4 * std::max<int>(bytesPerLine, 1);
            const auto length =
                static_cast<size_t>(shape.hole ? full + 4096 : full * fraction(rng) / 100);
            std::vector<uint8_t> data = RandomData(rng, length);
            // A hole: file offsets of whole blocks from an eighth to three
            // eighths of the data, among lines that later ones overwrite.
            const int64_t holeStart = (static_cast<int64_t>(length) / 8 + 128) / 4096 * 4096;
            // Rounded down to whole blocks of 4096, as holeStart is: 80000 bytes of data would
            // give a hole from 8192 to 28672.
            const int64_t holeEnd = (static_cast<int64_t>(length) * 3 / 8) / 4096 * 4096;
            if (shape.hole) {
                // The plain decoder reads data, not the file, so it needs the zeros that the hole
                // will read as. Taking off 128 turns file offsets into data offsets.
                std::fill(data.begin() + (holeStart - 128), data.begin() + (holeEnd - 128), 0);
            }
            const Decoded plain = DecodePlainly(h, data);
            Decoded got;
            if (shape.hole) {
                const std::string path = dir.Write("image.pcx", PcxFileBytes(h, data));
                const int fd = open(path.c_str(), O_WRONLY);
                // Punching frees blocks that were written as zeros, so the content stays the same
                // and only the layout on disk changes. A file system that cannot punch holes fails
                // here.
                ASSERT_EQ(fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, holeStart,
                                    holeEnd - holeStart),
                          0);
                close(fd);
                got = DecodeFileWithProgram(path, h);
            } else {
                got = DecodeWithProgram(dir, h, data);
            }
            ASSERT_TRUE(got.memory == plain.memory)
                << "file " << i << ": yMin " << yMin << " yMax " << yMax << " bytesPerLine "
                << bytesPerLine << " data " << length;
            ASSERT_EQ(got.position, plain.position) << "file " << i;
            ASSERT_EQ(got.mapMask, plain.mapMask) << "file " << i;
        }
    }
}

TEST(DecodeImage, HeaderNumbersAloneCannotStallIt) {
    // About 8.6 billion stores of zeros, read literally: the screen ends all 0.
    test::TempDir dir;
    const Decoded widest = DecodeWithProgram(dir, LinesHeader(-32768, 32767, 32767), {});
    EXPECT_TRUE(widest.memory == Planes(4 * kPlaneSize, 0));
    EXPECT_EQ(widest.position, 128);
    // Narrower lines leave gaps; these the plain algorithm can still afford.
    for (const int16_t width : {int16_t{1}, int16_t{79}, int16_t{80}, int16_t{-5}}) {
        // The lines start on multiples of 16, so width 1 writes one byte in 16 of each plane;
        // width -5 stores the same bytes as width 1.
        const PcxHeader h = LinesHeader(-32768, 32767, width);
        EXPECT_TRUE(DecodeWithProgram(dir, h, {}).memory == DecodePlainly(h, {}).memory) << width;
    }
    // With a little data first, the rest of the lines still come out exact.
    const std::vector<uint8_t> data = {0xFF, 0x12, 0x34, 0xC2, 0x56};
    const PcxHeader h = LinesHeader(4090, 4200, 3);
    EXPECT_TRUE(DecodeWithProgram(dir, h, data).memory == DecodePlainly(h, data).memory);
}

}  // namespace
}  // namespace imglook
