// The built program at a terminal that says how many sixel colour registers
// it has: the sixel picture defines no more than that, whatever the picture.
#include <gtest/gtest.h>

#include <string>

#include "pcx_writer.h"
#include "support/pty_session.h"
#include "support/sixel_decoder.h"
#include "support/temp_dir.h"
#include "support/waiting.h"

namespace imglook {
namespace {

using test::PtyOptions;
using test::PtySession;

// A 320x200 picture of 256 colours, each in a block of 20x12 pixels, and the
// 256 colours after the data.
std::vector<uint8_t> File256() {
    PcxHeader h = StandardHeader(200);
    h.bitsPerPixel = 8;
    h.colorPlanes = 1;
    h.xMax = 319;
    h.yMax = 199;
    h.bytesPerLine = 320;
    std::vector<uint8_t> data, line(320);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x)
            line[static_cast<size_t>(x)] = static_cast<uint8_t>((y / 12 * 16 + x / 20) & 0xFF);
        EncodeBytes(data, line);
    }
    data.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
        data.insert(data.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 37),
                                 static_cast<uint8_t>(255 - i)});
    }
    return PcxFileBytes(h, data);
}

TEST(SixelRegistersAtTerminal, NoMoreRegistersThanTheTerminalReported) {
    const test::TempDir dir;
    dir.Write("v256.pcx", File256());
    struct Case {
        const char* reply;  // to the query
        size_t most;        // registers the picture may define
        size_t least;       // and at least (the picture has 256 colours)
    };
    for (const Case& c :
         {Case{"\x1b[?1;0;16S\x1b[?62;4c", 16, 16}, Case{"\x1b[?1;0;64S\x1b[?62;4c", 64, 64},
          Case{"\x1b[?1;0;1024S\x1b[?62;4c", 256, 256}, Case{"\x1b[?62;4c", 256, 256}}) {
        SCOPED_TRACE(c.most);
        PtyOptions o;
        o.args = {"v256.pcx"};
        o.workingDir = dir.path();
        o.pixelWidth = 800;
        o.pixelHeight = 400;
        o.extraEnv = {"TERM=xterm", "IMGLOOK_MODE=fit"};
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor("Hit a key to display the file"));
        s.Send("k");
        ASSERT_TRUE(s.WaitFor("\x1b[c"));
        s.Send(c.reply);
        ASSERT_TRUE(s.WaitFor("\x1bPq")) << "the sixel picture";
        ASSERT_TRUE(s.WaitFor("\x1b\\", 5000, s.Screen().find("\x1bPq"))) << "its end";
        const std::string screen = s.Screen();
        const test::DecodedSixel d = test::DecodeSixel(screen.substr(screen.find("\x1bPq")));
        EXPECT_EQ(d.error, "");
        EXPECT_LE(d.colours.size(), c.most);
        EXPECT_GE(d.colours.size(), c.least);
        for (const auto& [number, colour] : d.colours) EXPECT_LT(number, static_cast<int>(c.most));
        s.Send("k");
        EXPECT_EQ(s.Wait(), 0);
    }
}

}  // namespace
}  // namespace imglook
