// The built program at a terminal that says how many sixel colour registers
// it has: the sixel picture defines no more than that, whatever the picture.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_session.h"
#include "support/sixel_decoder.h"
#include "support/temp_dir.h"
#include "support/waiting.h"
#include "support/x_screenshots.h"

namespace imglook {
namespace {

using test::PtyOptions;
using test::PtySession;

TEST(SixelRegistersAtTerminal, NoMoreRegistersThanTheTerminalReported) {
    const test::TempDir dir;
    // A 320x200 picture of 256 colours: blocks of 20x12 pixels in 255 of
    // them, framed in the last.
    dir.Write("v256.pcx", test::FramedFile(test::Picture::Colours256));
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
