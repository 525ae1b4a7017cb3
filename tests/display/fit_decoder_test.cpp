// The fit decoder in the test process: every layout from pixels that the
// test packs itself, run-length encoded and raw; hostile headers and data.
#include "display/fit_decoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "display/display_mode.h"
#include "display/fit_display.h"
#include "display/fit_test_support.h"
#include "display/layout_note.h"
#include "display/pixel_layout.h"
#include "pcx_writer.h"
#include "platform/machine/adapter.h"
#include "platform/machine/adapter_state.h"
#include "platform/machine/file_access.h"
#include "platform/machine/file_state.h"
#include "platform/machine/run_facts.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

using fit_test::DecodeFile;
using fit_test::LayoutHeader;
using fit_test::Screen;

// One scan line's plane parts as the PCX format lays the pixels out: bit
// planes, packed pixels of 2 or 4 bits (the leftmost in the high bits), or a
// byte a pixel in each plane (for 24-bit colour, pixels of 3 bytes).
std::vector<uint8_t> PackLine(const PixelLayoutRow& row, const std::vector<uint8_t>& pixels,
                              int bytesPerLine) {
    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine * row.planes), 0);
    const size_t width = row.bitsPerPixel == 8
                             ? pixels.size() / static_cast<size_t>(row.planes == 1 ? 1 : 3)
                             : pixels.size();
    for (size_t x = 0; x < width; ++x) {
        for (int p = 0; p < row.planes; ++p) {
            uint8_t& part = line[static_cast<size_t>(p * bytesPerLine)];
            if (row.bitsPerPixel == 8) {
                const size_t channel = static_cast<size_t>(std::min(p, 2));
                (&part)[x] = row.planes == 1 ? pixels[x] : p < 3 ? pixels[3 * x + channel] : 0x55;
            } else if (row.planes > 1) {
                if (pixels[x] >> p & 1) (&part)[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else {
                const size_t perByte = 8 / static_cast<size_t>(row.bitsPerPixel);
                const int shift = 8 - row.bitsPerPixel * static_cast<int>(x % perByte + 1);
                (&part)[x / perByte] |= static_cast<uint8_t>(pixels[x] << shift);
            }
        }
    }
    return line;
}

// Decodes the image data as a FIFO delivers it, behind a header already
// read (as the display's second open finds a FIFO): a writer of its own
// sends it, while a reader that never reads holds the FIFO open meanwhile.
// What the decoder leaves unread ends the writer (EPIPE) once both readers
// are closed, so that no fault can keep the test waiting.
Screen DecodeFromFifo(const test::TempDir& dir, const std::vector<uint8_t>& data,
                      const PcxHeader& header, PixelLayout layout) {
    const std::string path = dir.Join("fifo");
    unlink(path.c_str());
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int holder = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = open(path.c_str(), O_WRONLY);
    EXPECT_GE(holder, 0);
    EXPECT_GE(writer, 0);
    std::thread send([&] {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        for (size_t at = 0; at < data.size();) {
            const ssize_t n = write(writer, data.data() + at, data.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        close(writer);
    });
    Screen s = DecodeFile(path, header, layout);
    close(holder);
    send.join();
    return s;
}

struct LayoutCase {
    int bitsPerPixel, planes;
    int width, height, bytesPerLine;
    VideoMode mode;
};

// Every layout, packed by the test, encoded both ways, lands on the screen
// pixel for pixel from the top-left corner.
TEST(FitDecoder, EveryLayoutRunLengthEncodedAndRaw) {
    const test::TempDir dir;
    std::mt19937 random(18);
    const LayoutCase cases[] = {
        {1, 1, 317, 13, 40, VideoMode::Graphics320x200},
        {1, 2, 640, 9, 80, VideoMode::Graphics640x200},
        {1, 3, 123, 201, 16, VideoMode::Graphics640x350},
        {1, 4, 640, 480, 80, VideoMode::Graphics640x480},
        {1, 4, 9, 7, 3, VideoMode::Graphics320x200},  // lines longer than the pixels need
        {2, 1, 321, 5, 82, VideoMode::Graphics640x200},
        {4, 1, 33, 351, 18, VideoMode::Graphics640x400x256},
        {1, 4, 801, 601, 102, VideoMode::Graphics1024x768},  // planes of more than 64 KiB
        {1, 1, 1000, 7, 126, VideoMode::Graphics1024x768},
        {8, 1, 1280, 3, 1280, VideoMode::Graphics1280x1024x256},
        {8, 3, 799, 5, 800, VideoMode::Graphics800x600Direct},
        {8, 1, 320, 200, 320, VideoMode::Graphics320x200x256},
        {8, 1, 101, 201, 102, VideoMode::Graphics640x400x256},
        // Lines far longer, past one read-ahead: what is passed over of them
        // is read all the same from a FIFO.
        {8, 1, 600, 120, 1500, VideoMode::Graphics640x400x256},
        {8, 3, 77, 30, 78, VideoMode::Graphics640x480Direct},
        {8, 4, 64, 20, 64, VideoMode::Graphics640x480Direct},
    };
    for (const LayoutCase& c : cases) {
        const PcxHeader base =
            LayoutHeader(c.bitsPerPixel, c.planes, c.width, c.height, c.bytesPerLine);
        const std::optional<PixelLayout> layout = DecodableLayout(base);
        ASSERT_TRUE(layout) << c.bitsPerPixel << "x" << c.planes;
        const PixelLayoutRow& row = LayoutRow(*layout);
        const bool direct = row.colours == kDirectColours;
        const int colours = direct ? 256 : row.colours;
        const size_t perPixel = direct ? 3 : 1;
        // Runs and noise: a run's value now and then, random bytes else.
        std::vector<std::vector<uint8_t>> picture(static_cast<size_t>(c.height));
        std::vector<uint8_t> encoded, raw;
        for (auto& line : picture) {
            line.resize(perPixel * static_cast<size_t>(c.width));
            for (size_t i = 0; i < line.size(); ++i) {
                line[i] = i > 0 && random() % 3 == 0
                              ? line[i - 1]
                              : static_cast<uint8_t>(random() % static_cast<unsigned>(colours));
            }
            const std::vector<uint8_t> packed = PackLine(row, line, c.bytesPerLine);
            EncodeBytes(encoded, packed);
            raw.insert(raw.end(), packed.begin(), packed.end());
        }
        for (const bool rle : {true, false})
            for (const bool fifo : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.bitsPerPixel << "x" << c.planes << " " << c.width << "x"
                             << c.height << (rle ? " encoded" : " raw")
                             << (fifo ? " from a FIFO" : ""));
                PcxHeader h = base;
                h.encoding = rle ? 1 : 0;
                const std::vector<uint8_t>& data = rle ? encoded : raw;
                const Screen s =
                    fifo ? DecodeFromFifo(dir, data, h, *layout)
                         : DecodeFile(dir.Write("f.pcx", PcxFileBytes(h, data)), h, *layout);
                ASSERT_EQ(s.mode, c.mode);
                const VideoModeFacts& m = ModeFacts(s.mode);
                int wrong = 0;
                for (int y = 0; y < m.height; ++y) {
                    for (size_t x = 0; x < perPixel * static_cast<size_t>(m.width); ++x) {
                        const bool inside = y < c.height && x < picture[0].size();
                        const uint8_t want = inside ? picture[static_cast<size_t>(y)][x] : 0;
                        const uint8_t got =
                            s.pixels[static_cast<size_t>(y * m.width) * perPixel + x];
                        if (got != want && ++wrong <= 3) {
                            ADD_FAILURE() << "at " << x << "," << y << ": " << int{got} << " not "
                                          << int{want};
                        }
                    }
                }
                EXPECT_EQ(wrong, 0);
                EXPECT_EQ(s.position, (fifo ? 0 : 128) + static_cast<int64_t>(data.size()))
                    << "all data read";
            }
    }
}

// A run that goes on past the end of a scan line goes on into the next,
// as other decoders take it.
TEST(FitDecoder, RunGoesOnIntoTheNextLine) {
    const test::TempDir dir;
    const PcxHeader h = LayoutHeader(8, 1, 4, 3, 4);
    // 6 x 07, then 01 02 03 04 05 06: line 0 all 07, line 1 07 07 01 02.
    const std::vector<uint8_t> data{0xC6, 0x07, 1, 2, 3, 4, 5, 6};
    const Screen s =
        DecodeFile(dir.Write("f.pcx", PcxFileBytes(h, data)), h, PixelLayout::Indexed8x1);
    const std::vector<uint8_t> want{7, 7, 7, 7, 7, 7, 1, 2, 3, 4, 5, 6};
    for (size_t y = 0; y < 3; ++y) {
        for (size_t x = 0; x < 4; ++x)
            EXPECT_EQ(s.pixels[y * 320 + x], want[y * 4 + x]) << x << "," << y;
    }
}

// What a hostile header or file cannot do: make the decoder hold more than
// the screen, read more than the screen shows, or read past a short file.
TEST(FitDecoder, HostileFilesStayWithinTheScreen) {
    const test::TempDir dir;
    // 2-bit pixels with a huge bytesPerLine: only the screen's 80 bytes of
    // each line are kept, and the decoding stops at the screen's last line.
    {
        const PcxHeader h = LayoutHeader(2, 1, 32000, 32000, 32767);
        const FitLine line = LineFor(h, PixelLayout::Packed2x1, 640);
        EXPECT_EQ(line.bytes.size(), 160u);
        std::vector<uint8_t> data;
        for (int y = 0; y < 1100; ++y) {
            for (int i = 0; i < 32767 / 63; ++i) data.insert(data.end(), {0xFF, 0xE4});
            data.insert(data.end(), {0xC0 | (32767 % 63), 0xE4});
        }
        const Screen s =
            DecodeFile(dir.Write("huge.pcx", PcxFileBytes(h, data)), h, PixelLayout::Packed2x1);
        EXPECT_EQ(s.mode, VideoMode::Graphics1280x1024x256);
        for (const size_t at :
             {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{1023 * 1280 + 1279}})
            EXPECT_EQ(s.pixels[at], (0xE4 >> (6 - 2 * (at % 4))) & 3) << at;
        EXPECT_LT(s.position, 128 + static_cast<int64_t>(data.size()))
            << "stops at the screen's end";
    }
    // 24-bit colour whose last line is cut short: the rest of it is black.
    {
        const PcxHeader h = LayoutHeader(8, 3, 4, 2, 4);
        std::vector<uint8_t> data{0xCC, 0x80, 0xC5,
                                  0x90};  // line 0 all 80h, line 1 red 90h, one green
        const Screen s =
            DecodeFile(dir.Write("short.pcx", PcxFileBytes(h, data)), h, PixelLayout::Rgb8x3);
        const size_t line1 = 3 * 640;
        EXPECT_EQ(s.pixels[0], 0x80);
        EXPECT_EQ(s.pixels[3 * 3 + 2], 0x80);
        EXPECT_EQ(s.pixels[line1], 0x90);
        EXPECT_EQ(s.pixels[line1 + 3 * 3], 0x90) << "red of the last pixel";
        EXPECT_EQ(s.pixels[line1 + 1], 0x90) << "the green of the first pixel";
        EXPECT_EQ(s.pixels[line1 + 3 + 1], 0) << "green past the end";
        EXPECT_EQ(s.pixels[line1 + 3 * 3 + 2], 0) << "blue past the end";
    }
}

// An 8-bit file's colours: the 768 bytes after a 0x0C that stands 769 bytes
// before the end, else grey levels; a mark inside a short file, or a file
// whose image data ends in 0x0C where the trailer would begin, is taken for
// what it claims, as every reader of the format takes it.
}  // namespace
}  // namespace imglook
