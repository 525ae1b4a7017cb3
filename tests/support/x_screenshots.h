// Real terminals under an X server of their own (Xvfb): starting and
// stopping programs there, the windows' places, and screenshots judged
// against the picture's snapshot.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "pcx_writer.h"
#include "support/png_file.h"

namespace imglook::test {

enum class Shown { Pixels, Symbols };

std::string Quoted(const std::string& text);

bool Installed(const std::string& tool);

// The output of a shell command, run in the tests' base environment.
std::string Output(const std::string& command);

// Starts argv in a process group of its own, with the base environment and
// env's NAME=VALUE (support/test_environment.h).
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int outputFd = -1);

// Ends a process group that this test started.
void Stop(pid_t pid);

// An X server of its own, on the first free display from :200 on.
struct XServer {
    pid_t pid = -1;
    std::string display;

    bool Open() {
        for (int tries = 0; tries < 20 && pid < 0; ++tries) {
            const int number = 200 + (getpid() + tries * 7) % 100;
            int fds[2];
            if (pipe(fds) != 0) return false;
            std::string name(1, ':');
            name += std::to_string(number);
            const pid_t server = Start({"Xvfb", name, "-screen", "0", "1600x1000x24", "-br",
                                        "-nolisten", "tcp", "-displayfd", std::to_string(fds[1])},
                                       {}, -1);
            close(fds[1]);
            char buffer[16] = {};
            const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);  // the server is ready
            close(fds[0]);
            if (n > 0) {
                pid = server;
                display = name;
            } else {
                Stop(server);
            }
        }
        return pid > 0;
    }
    ~XServer() { Stop(pid); }
    std::string Run(const std::string& command) const {
        return Output("DISPLAY=" + display + " " + command + " 2>/dev/null");
    }
};

const uint8_t* Pixel(const RgbImage& image, int x, int y);

bool NearBlack(const uint8_t* p);

struct Rect {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// The test picture: the test card inside a 16-pixel frame of bright magenta,
// so that a cut or a scroll shows at once at one of the four edges.
inline constexpr int kFrame = 16;

IndexedPicture FramedCard();

// The pictures a run shows: the framed card as a 16-colour planar file, or,
// for IMGLOOK_MODE=fit, a framed 320x200 picture of 256 colours (blocks of
// 20x12 pixels, one a colour), a framed 640x480 one in 24-bit colour (blocks
// of one colour and smooth shades), a framed 800x600 one of 256 colours, or a
// framed 320x200 CGA file of 4 colours (the CGA's palette 1, bright, on blue,
// in blocks of 20x12), or a framed 640x480 photograph's kind of picture in
// 24-bit colour (PhotoDirect). The frame is 16/640 of the width and 16/480 of
// the height wide, bright magenta in each.
enum class Picture { Card, Colours256, Direct, Svga800x600, Cga, Photo };

std::vector<uint8_t> FramedFile(Picture picture);

// The snapshot's width for the picture: the width of the mode it is shown in.
int ModeWidth(Picture picture);

// What a screenshot shows of the picture.
struct Judgement {
    bool found = false;
    Rect box;
    double aspect = 0;
    std::array<double, 4> edges{};  // left, top, right, bottom: share of the frame's colour
    int offCentreX = 0, offCentreY = 0;
    double surroundNotBlack = 0;  // share of the surround's pixels that are not black
    double pixelMatch = 0;        // pixel forms: share of the box's pixels as the snapshot's
    double psnr = 0;              // pixel forms: the box's PSNR against the snapshot, in dB
    double cellError = 0;         // symbols: mean RGB distance of a cell from the snapshot's
    // Symbols: the share of the edge pixels of cells of one colour amid that
    // colour that differ from the cell further in (a streak where a glyph
    // falls short of its cell), and how many pixels that share is of.
    double streaks = 0;
    long edgePixels = 0;
};

struct Colour {
    double red = 0, green = 0, blue = 0;
};

// The one function that judges a screenshot: the box is where the frame's
// colour is; window is the terminal's text area, cellWidth x cellHeight its
// cells.
Judgement Judge(const RgbImage& shot, const RgbImage& snap, const Rect& window, double cellWidth,
                double cellHeight, Shown shown);

// The window without the tool bars along its top that some terminals show
// (konsole): the rows from the top that are mostly light grey.
Rect WithoutToolBars(const RgbImage& shot, Rect area);

// Where the terminal's window is, from xdotool.
Rect WindowRect(const XServer& x, const std::string& window);

}  // namespace imglook::test
