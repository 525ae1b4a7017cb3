// IMGLOOK_MODE=fit with the built program at a terminal: every form draws
// the 256-colour and the direct-colour modes, again after a resize, with the
// snapshot's pixels; a default run's note comes once the terminal is back.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "pcx_writer.h"
#include "support/png_file.h"
#include "support/pty_session.h"
#include "support/sixel_decoder.h"
#include "support/temp_dir.h"
#include "support/waiting.h"

namespace imglook {
namespace {

using test::PtyOptions;
using test::PtySession;

// Builds small PCX files whose pixels are a byte per plane, runs the program on them in a
// pseudo-terminal and checks the bytes it writes there. LayoutFile and Trailer make the input. The
// first test lets the program draw each file in each form, redraws it after a resize, and compares
// the picture cut out by PngSent, or the sixel colours, with the snapshot or with limits. The
// second test looks for the layout note, at a terminal and headless. Keys are sent only after this
// prompt has appeared.
constexpr char kReportPrompt[] = "Hit a key to display the file....";

// A file in its own layout: each scan line's planes run-length encoded.
std::vector<uint8_t> LayoutFile(int bitsPerPixel, int planes, int width, int height,
                                const std::vector<uint8_t>& trailer = {}, int16_t vRes = 72) {
    PcxHeader h = StandardHeader(480);
    h.bitsPerPixel = static_cast<uint8_t>(bitsPerPixel);
    h.colorPlanes = static_cast<uint8_t>(planes);
    h.xMax = static_cast<int16_t>(width - 1);
    h.yMax = static_cast<int16_t>(height - 1);
    h.vRes = vRes;
    // One byte per pixel in each plane, so the helper suits 8-bit layouts only; a smaller
    // bitsPerPixel would not match the data written below.
    h.bytesPerLine = static_cast<int16_t>(width);
    std::vector<uint8_t> data;
    for (int y = 0; y < height; ++y) {
        for (int p = 0; p < planes; ++p) {
            for (int x = 0; x < width; ++x) {
                // Blocks 4 pixels wide and 3 high, with slopes that differ by plane so that
                // swapped planes would show. At x = 8, y = 3 plane 0 holds 2 * 1 + 1 * 3 = 5 and
                // plane 2 holds 2 * 3 + 1 * 1 = 7.
                const auto v = static_cast<uint8_t>((x / 4 * (p + 1) + y / 3 * (3 - p)) & 0xFF);
                // A byte of 0xC0 or more would be read as a run count, so it goes out as a run of
                // one: 0xC8 becomes C1 C8, while 0x05 stands for itself.
                if (v >= 0xC0) data.push_back(0xC1);
                data.push_back(v);
            }
        }
    }
    // The trailer must come last, since its mark is looked for 769 bytes before the end of the
    // file.
    data.insert(data.end(), trailer.begin(), trailer.end());
    return PcxFileBytes(h, data);
}

// Makes the mark and 256 colours of 3 bytes, 769 bytes in all. Red rises, green falls and blue
// wraps at 256, so that entry 52 is (52, 203, 4) and no two entries are alike.
std::vector<uint8_t> Trailer() {
    std::vector<uint8_t> t{0x0C};
    for (int i = 0; i < 256; ++i) {
        t.insert(t.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                           static_cast<uint8_t>(i * 5)});
    }
    return t;
}

// The PNG that a kitty or iTerm2 picture carries, from where it starts on.
std::vector<uint8_t> PngSent(const std::string& screen, size_t start, bool kitty) {
    std::string data;
    if (kitty) {
        // A kitty picture may come in several chunks, whose base64 is joined before it is decoded
        // once.
        for (size_t at = start; at != std::string::npos;) {
            const size_t payload = screen.find(';', at) + 1;
            const size_t end = screen.find("\x1b\\", payload);
            data += screen.substr(payload, end - payload);
            // The three characters before the semicolon are the chunk's last key, and m=0 marks
            // the final chunk. Stopping there keeps the picture drawn after the resize out of the
            // data; the test needs m to be the last key.
            if (screen.compare(payload - 4, 3, "m=0") == 0) break;
            at = screen.find("\x1b_G", end);
        }
    } else {
        const size_t payload = screen.find(':', start) + 1;
        // The iTerm2 payload runs from the colon after the arguments to the BEL that ends the
        // sequence.
        data = screen.substr(payload, screen.find('\a', payload) - payload);
    }
    return test::DecodeBase64(data);
}

// A value of IMGLOOK_DISPLAY with the bytes by which the test finds that form's output on the
// screen.
struct FormCase {
    const char* form;
    const char* start;  // what the picture begins with
};

// The prompt, the first picture and the snapshot are each waited for before the resize, so that
// the second drawing cannot be mistaken for the first.
TEST(FitAtTerminal, EveryFormDrawsTheModesOfManyColoursAndDrawsThemAgainAfterAResize) {
    const test::TempDir dir;
    dir.Write("v256.pcx", LayoutFile(8, 1, 320, 200, Trailer()));
    dir.Write("v24.pcx", LayoutFile(8, 3, 640, 480));
    const FormCase forms[] = {{"kitty", "\x1b_Ga=T,f=100,"},
                              {"iterm", "\x1b]1337;File="},
                              {"sixel", "\x1bP"},
                              {"symbols", "\x1b[38;2;"}};
    for (const char* file : {"v256.pcx", "v24.pcx"}) {
        for (const FormCase& f : forms) {
            SCOPED_TRACE(testing::Message() << file << " as " << f.form);
            const std::string snapshot = dir.Join("snap.png");
            // All rounds share one snapshot path; a file left from the round before would end the
            // wait for this one at once.
            std::filesystem::remove(snapshot);
            PtyOptions o;
            o.args = {file};
            o.workingDir = dir.path();
            o.pixelWidth = 800;
            o.pixelHeight = 400;
            o.extraEnv = {"IMGLOOK_MODE=fit", std::string("IMGLOOK_DISPLAY=") + f.form,
                          "IMGLOOK_SNAPSHOT=" + snapshot, "COLORTERM=truecolor"};
            PtySession s(o);
            ASSERT_TRUE(s.WaitFor(kReportPrompt)) << s.Screen();
            s.Send("k");
            ASSERT_TRUE(s.WaitFor(f.start)) << "the picture drawn";
            ASSERT_TRUE(test::WaitForFile(snapshot));
            // Kept as an offset into the session's output: the wait after the resize starts one
            // byte further on, past this start, and the pixels are later cut out from here.
            const size_t first = s.Screen().find(f.start);
            const test::RgbImage shown = test::ReadPng(snapshot);
            EXPECT_EQ(shown.width, file == std::string("v256.pcx") ? 320 : 640);
            // The new size is set before the signal goes out, so a program that asks for the size
            // on SIGWINCH finds the new one.
            s.Resize(100, 30, 1000, 600);
            s.Signal(SIGWINCH);
            EXPECT_TRUE(s.WaitFor(f.start, 5000, first + 1)) << "drawn again after the resize";
            s.Send("k");
            EXPECT_EQ(s.Wait(), 0);
            const std::string screen = s.Screen();
            if (std::string(f.form) == "kitty" || std::string(f.form) == "iterm") {
                const test::RgbImage sent =
                    test::DecodePng(PngSent(screen, first, std::string(f.form) == "kitty"));
                EXPECT_EQ(sent.width, shown.width);
                EXPECT_TRUE(sent.rgb == shown.rgb) << "the terminal gets the snapshot's pixels";
            }
            if (std::string(f.form) == "sixel") {
                // A register for each colour shown: more than 16, up to the
                // mode's 256 or 256 made for the direct-colour picture.
                const test::DecodedSixel d = test::DecodeSixel(screen.substr(first));
                EXPECT_EQ(d.error, "");
                EXPECT_GT(d.colours.size(), 16u);
                EXPECT_LE(d.colours.size(), 256u);
            }
        }
    }
}

// The note of a default run: on standard error once the run has ended, at a
// terminal after the normal screen is back; none for a file fit shows.
TEST(FitAtTerminal, ADefaultRunNotesTheLayoutOnceTheTerminalIsBack) {
    const test::TempDir dir;
    // A vertical resolution of 350 names a display mode, so the note speaks of the layout alone.
    dir.Write("rose.pcx", LayoutFile(8, 1, 64, 48, Trailer(), 350));
    dir.Write("keys", std::string("kk"));
    const std::string note =
        "imglook: note: rose.pcx holds 8-bit pixels in 1 plane, shown as 4 planes of 1 bit; "
        "IMGLOOK_MODE=fit shows the picture they hold\n";
    for (const char* mode : {"header", "fit"}) {
        SCOPED_TRACE(mode);
        PtyOptions o;
        o.args = {"rose.pcx"};
        o.workingDir = dir.path();
        o.extraEnv = {std::string("IMGLOOK_MODE=") + mode, "IMGLOOK_DISPLAY=symbols"};
        o.pixelWidth = 640;
        o.pixelHeight = 400;
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor(kReportPrompt));
        // The first key answers the prompt and the second leaves the picture; the keys file gives
        // the headless run the same two.
        s.Send("kk");
        EXPECT_EQ(s.Wait(), 0);
        const std::string screen = s.Screen();
        const size_t at = screen.find("imglook: note:");
        if (std::string(mode) == "fit") {
            EXPECT_EQ(at, std::string::npos) << screen;
            continue;
        }
        // Must stop the test here, since substr at npos would throw.
        ASSERT_NE(at, std::string::npos) << screen;
        // The last switch back from the alternate screen counts. If there is none, rfind gives
        // npos, which no offset exceeds, and the check fails.
        EXPECT_GT(at, screen.rfind("\x1b[?1049l")) << "after the normal screen is back";
        // The terminal's line end is its own.
        EXPECT_EQ(screen.substr(at, note.size() - 1), note.substr(0, note.size() - 1));
        // Headless: standard error a file.
        PtyOptions headless = o;
        headless.stdinFile = dir.Join("keys");
        headless.stdoutToPipe = true;
        headless.stderrFile = dir.Join("err.txt");
        PtySession h(headless);
        EXPECT_EQ(h.Wait(), 0);
        // The whole file is compared, line end included, so anything else on standard error fails
        // too.
        EXPECT_EQ(test::ReadText(dir.Join("err.txt")), note);
    }
}

}  // namespace
}  // namespace imglook
