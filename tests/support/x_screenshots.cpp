/*
 * Runs programs in process groups of their own, builds framed PCX pictures for them to show and
 * measures screenshots of the result. The pictures share one magenta, and Judge() finds them again
 * by that colour alone, so a frame drawn in another one would leave nothing to measure. Judge()
 * first fixes the box, then takes the edges, the position and the surround from it, and last
 * compares the inside with the snapshot by pixels or by cells. WindowRect() and WithoutToolBars()
 * give the inclusive rectangle that such a search runs in.
 */
#include "support/x_screenshots.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/test_environment.h"
#include "support/waiting.h"
#include "symbol_screen.h"

namespace imglook::test {
namespace {

// Loose bounds around the frame's magenta (255, 85, 255), so a shade that scaling has shifted a
// little still counts, while white fails on its green.
bool Frame(const uint8_t* p) {
    return p[0] > 150 && p[2] > 150 && p[1] < 120;
}

// The bounds are half open, but at least one column and one row are read, so n is never 0 even
// when a cell is narrower than a snapshot pixel.
Colour Mean(const RgbImage& image, int x0, int y0, int x1, int y1) {
    double sum[3] = {0, 0, 0}, n = 0;
    for (int y = y0; y < std::max(y1, y0 + 1); ++y) {
        for (int x = x0; x < std::max(x1, x0 + 1); ++x) {
            const uint8_t* p = Pixel(image, x, y);
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
            ++n;
        }
    }
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

bool LightGrey(const uint8_t* p) {
    const int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
    return low > 150 && high - low < 30;
}

}  // namespace

std::string Quoted(const std::string& text) {
    std::string out = "'";
    // A quote cannot be escaped inside single quotes, so it closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool Installed(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int outputFd) {
    // The base environment has a UTF-8 locale: xterm in C would show the
    // symbols' bytes as Latin-1.
    std::vector<std::string> environment = EnvironmentWith(env);
    const std::vector<char*> envp = ExecArray(environment);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child leads a new group whose number is its pid, which lets Stop() reach whatever it
        // starts in turn by signalling -pid.
        setpgid(0, 0);
        if (outputFd >= 0) dup2(outputFd, 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        if (outputFd < 0) dup2(null, 1);
        dup2(null, 2);
        execvpe(args[0], args.data(), envp.data());
        // Reached only when exec fails; _exit leaves the parent's copied stdio buffers and exit
        // handlers alone, and 127 is the shell's status for a command not found.
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    // A pid of 0 would make kill signal the tests' own group, and -1, a failed fork, would turn
    // into process 1.
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    // Up to 100 waits of 20 ms, about two seconds, for the leader to end by itself. The SIGKILL
    // after that also takes group members that outlived it, and the last waitpid reaps a leader
    // that had to be killed.
    for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) Sleep(20);
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

const uint8_t* Pixel(const RgbImage& image, int x, int y) {
    return &image.rgb[static_cast<size_t>((y * image.width + x) * 3)];
}

bool NearBlack(const uint8_t* p) {
    return p[0] < 40 && p[1] < 40 && p[2] < 40;
}

IndexedPicture FramedCard() {
    IndexedPicture p = TestCard(480);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (x < kFrame || y < kFrame || x >= p.width - kFrame || y >= p.height - kFrame) {
                p.pixels[static_cast<size_t>(y * p.width + x)] = 13;
            }
        }
    }
    return p;
}

namespace {

bool InFrame(int x, int y, int width, int height) {
    // The width rounds down and the height up: 320x200 gives 320 * 16 / 640 = 8 columns and (3200
    // + 479) / 480 = 7 rows.
    const int fx = width * kFrame / 640, fy = (height * kFrame + 479) / 480;
    return x < fx || y < fy || x >= width - fx || y >= height - fy;
}

// 2 bits a pixel with the CGA's palette information: blue behind palette 1
// at high intensity, so that index 2 is the frame's bright magenta.
std::vector<uint8_t> FramedCgaFile() {
    PcxHeader h = StandardHeader(200);
    h.bitsPerPixel = 2;
    h.colorPlanes = 1;
    h.xMax = 319;
    h.bytesPerLine = 80;
    h.colorMap = {};
    h.colorMap[0] = 0x10;
    h.colorMap[3] = 0x60;
    std::vector<uint8_t> data;
    std::vector<uint8_t> line(80);
    for (int y = 0; y < 200; ++y) {
        std::fill(line.begin(), line.end(), uint8_t{0});
        for (int x = 0; x < 320; ++x) {
            const int index = InFrame(x, y, 320, 200) ? 2 : (x / 20 + y / 12 * 3) % 4;
            // Four pixels a byte, the leftmost in the top two bits: x = 5 goes into byte 1,
            // shifted left by 4. The bits are ORed in, which is why the line is cleared first.
            line[static_cast<size_t>(x / 4)] |= static_cast<uint8_t>(index << (6 - 2 * (x % 4)));
        }
        EncodeBytes(data, line);
    }
    return PcxFileBytes(h, data);
}

std::vector<uint8_t> FramedFitFile(int planes, int width, int height) {
    PcxHeader h = StandardHeader(480);
    h.bitsPerPixel = 8;
    h.colorPlanes = static_cast<uint8_t>(planes);
    h.xMax = static_cast<int16_t>(width - 1);
    h.yMax = static_cast<int16_t>(height - 1);
    h.bytesPerLine = static_cast<int16_t>(width);
    // A scan line's planes: the colour indexes, or red, green and blue.
    std::vector<std::vector<uint8_t>> line(static_cast<size_t>(planes),
                                           std::vector<uint8_t>(static_cast<size_t>(width)));
    std::vector<uint8_t> data;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto at = static_cast<size_t>(x);
            const auto set = [&](int red, int green, int blue) {
                line[0][at] = static_cast<uint8_t>(red);
                line[1][at] = static_cast<uint8_t>(green);
                line[2][at] = static_cast<uint8_t>(blue);
            };
            // The modulus 255 keeps index 255 for the frame alone. In direct colour the blocks
            // stay within a byte: at 640x480 red ends at 15 * 16 = 240, green at 5 * 40 = 200 and
            // blue at 200 - 15 * 8 = 80.
            if (planes == 1) {
                // 255 is the frame's colour in the trailer below.
                line[0][at] = InFrame(x, y, width, height)
                                  ? 255
                                  : static_cast<uint8_t>((x / 20 + y / 12 * 16) % 255);
            } else if (InFrame(x, y, width, height)) {
                set(255, 85, 255);
            } else if (y < height / 2) {  // blocks of 40x40 pixels, one colour each
                set(x / 40 * 16, y / 40 * 40, 200 - x / 40 * 8);
            } else {  // smooth shades
                set(x * 255 / (width - 1), y * 255 / (height - 1), (x + y) % 256);
            }
        }
        for (const std::vector<uint8_t>& plane : line) EncodeBytes(data, plane);
    }
    if (planes == 1) {
        // The PCX palette of 256 colours is a 0x0C byte and then 768 bytes at the end of the file.
        // Green is i * 37 cut to a byte, so neighbouring indexes look clearly different: 6 gives
        // 222 and 7 gives 259 - 256 = 3.
        data.push_back(0x0C);
        for (int i = 0; i < 255; ++i) {
            data.insert(data.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 37),
                                     static_cast<uint8_t>(255 - i)});
        }
        data.insert(data.end(), {255, 85, 255});
    }
    return PcxFileBytes(h, data);
}

// The made photograph (PhotoDirect) in 24-bit colour, framed.
std::vector<uint8_t> FramedPhotoFile() {
    constexpr int kWidth = 640, kHeight = 480;
    PcxHeader h = StandardHeader(480);
    h.bitsPerPixel = 8;
    h.colorPlanes = 3;
    h.xMax = kWidth - 1;
    h.yMax = kHeight - 1;
    h.bytesPerLine = kWidth;
    const ScreenPicture photo = PhotoDirect(kWidth, kHeight);
    std::vector<uint8_t> data, plane(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        for (size_t c = 0; c < 3; ++c) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t frame[] = {255, 85, 255};
                const auto at = static_cast<size_t>(y * kWidth + x);
                plane[static_cast<size_t>(x)] =
                    InFrame(x, y, kWidth, kHeight) ? frame[c] : photo.rgb[3 * at + c];
            }
            EncodeBytes(data, plane);
        }
    }
    return PcxFileBytes(h, data);
}

}  // namespace

std::vector<uint8_t> FramedFile(Picture picture) {
    switch (picture) {
        case Picture::Card:
            return PcxFileBytes(StandardHeader(480), EncodePlanes(FramedCard()));
        case Picture::Colours256:
            return FramedFitFile(1, 320, 200);
        case Picture::Direct:
            return FramedFitFile(3, 640, 480);
        case Picture::Svga800x600:
            return FramedFitFile(1, 800, 600);
        case Picture::Cga:
            return FramedCgaFile();
        case Picture::Photo:
            return FramedPhotoFile();
    }
    return {};
}

int ModeWidth(Picture picture) {
    switch (picture) {
        case Picture::Colours256:
        case Picture::Cga:
            return 320;
        case Picture::Svga800x600:
            return 800;
        case Picture::Card:
        case Picture::Direct:
        case Picture::Photo:
            break;
    }
    return 640;
}

// Every figure after the box is taken relative to it, so when no frame is found the others keep
// their defaults. The window has to lie within the shot, as its pixels are read unchecked.
Judgement Judge(const RgbImage& shot, const RgbImage& snap, const Rect& window, double cellWidth,
                double cellHeight, Shown shown) {
    Judgement j;
    Rect& b = j.box;
    // An inverted box that the first hit replaces on all four sides; with no hit it stays inverted
    // and fails the size test below.
    b = {1 << 30, 1 << 30, -1, -1};
    for (int y = window.top; y <= window.bottom; ++y) {
        for (int x = window.left; x <= window.right; ++x) {
            if (!Frame(Pixel(shot, x, y))) continue;
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            b.right = std::max(b.right, x);
            b.bottom = std::max(b.bottom, y);
        }
    }
    // An extent of fewer than 41 columns or 31 rows is taken for stray magenta; box then still
    // holds that extent while found stays false.
    if (b.right < b.left + 40 || b.bottom < b.top + 30) return j;
    j.found = true;
    j.aspect = static_cast<double>(b.Width()) / b.Height();
    // The frame along each edge, halfway into it, from 10 % to 90 % of its length.
    const int fx = std::max(1, b.Width() * kFrame / 640 / 2);
    const int fy = std::max(1, b.Height() * kFrame / 480 / 2);
    const auto share = [&](int x0, int y0, int x1, int y1) {
        int hits = 0, n = 0;
        for (int t = 0; t <= 100; ++t) {
            // Samples at whole percentages of the edge: t = 50 gives 10 + 40 = 50 %. The tenth
            // left out at each end keeps the adjoining edges from lending their colour to a
            // missing one.
            const int x = x0 + (x1 - x0) * (10 + 80 * t / 100) / 100;
            const int y = y0 + (y1 - y0) * (10 + 80 * t / 100) / 100;
            hits += Frame(Pixel(shot, x, y));
            ++n;
        }
        return static_cast<double>(hits) / n;
    };
    j.edges = {share(b.left + fx, b.top, b.left + fx, b.bottom),
               share(b.left, b.top + fy, b.right, b.top + fy),
               share(b.right - fx, b.top, b.right - fx, b.bottom),
               share(b.left, b.bottom - fy, b.right, b.bottom - fy)};
    // The left margin less the right one: 30 and 10 pixels give 20, a picture 10 pixels too far
    // right, and 0 is centred.
    j.offCentreX = (b.left - window.left) - (window.right - b.right);
    j.offCentreY = (b.top - window.top) - (window.bottom - b.bottom);
    long notBlack = 0, surround = 0;
    for (int y = window.top; y <= window.bottom; ++y) {
        for (int x = window.left; x <= window.right; ++x) {
            if (x >= b.left - 2 && x <= b.right + 2 && y >= b.top - 2 && y <= b.bottom + 2)
                continue;
            ++surround;
            notBlack += !NearBlack(Pixel(shot, x, y));
        }
    }
    j.surroundNotBlack =
        surround == 0 ? 0 : static_cast<double>(notBlack) / static_cast<double>(surround);
    if (shown == Shown::Pixels) {
        long same = 0;
        double squares = 0;
        for (int y = b.top; y <= b.bottom; ++y) {
            for (int x = b.left; x <= b.right; ++x) {
                // The nearest pixel of the snapshot, or one beside it where
                // the scaling rounds the other way.
                const uint8_t* got = Pixel(shot, x, y);
                // Maps the middle of a shot pixel to the snapshot: with a box 1280 wide and a
                // snapshot of 640, column 3 becomes 7 * 640 / 2560 = 1.
                const int sx = ((x - b.left) * 2 + 1) * snap.width / (2 * b.Width());
                const int sy = ((y - b.top) * 2 + 1) * snap.height / (2 * b.Height());
                bool close = false;
                int least = 1 << 30;
                for (const auto& [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const int wx = std::clamp(sx + dx, 0, snap.width - 1);
                    const int wy = std::clamp(sy + dy, 0, snap.height - 1);
                    const uint8_t* want = Pixel(snap, wx, wy);
                    bool same3 = true;
                    int square = 0;
                    for (int c = 0; c < 3; ++c) {
                        same3 = same3 && std::abs(got[c] - want[c]) <= 6;
                        square += (got[c] - want[c]) * (got[c] - want[c]);
                    }
                    close = close || same3;
                    least = std::min(least, square);
                }
                same += close;
                squares += least;
            }
        }
        const double pixels = static_cast<double>(b.Width()) * b.Height();
        j.pixelMatch = static_cast<double>(same) / pixels;
        const double mse = squares / (3 * pixels);
        // Equal pictures would divide by zero, so 99 stands for them; a mean squared error of 1
        // gives about 48 dB.
        j.psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    } else {
        // Rounds to whole cells, since the box may be a few pixels off: 642 pixels at 8 a cell are
        // 80 columns. The minimum of one keeps the divisions below defined.
        const int columns = std::max(1, static_cast<int>(std::lround(b.Width() / cellWidth)));
        const int rows = std::max(1, static_cast<int>(std::lround(b.Height() / cellHeight)));
        double total = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // Each bound is computed from the whole width, so neighbours share it and no
                // rounding adds up: 645 pixels in 80 columns make column 15 run from 120 to 129
                // and still end the last at 645.
                const Colour got = Mean(
                    shot, b.left + c * b.Width() / columns, b.top + r * b.Height() / rows,
                    b.left + (c + 1) * b.Width() / columns, b.top + (r + 1) * b.Height() / rows);
                const Colour want =
                    Mean(snap, c * snap.width / columns, r * snap.height / rows,
                         (c + 1) * snap.width / columns, (r + 1) * snap.height / rows);
                total +=
                    std::hypot(got.red - want.red, got.green - want.green, got.blue - want.blue);
            }
        }
        j.cellError = total / (columns * rows);
        // Streaks: in a cell whose part of the snapshot is one colour, with the
        // cells above and below of that colour too, the pixels of its top and
        // bottom rows that differ from those a quarter of the cell further in
        // (where a glyph that falls short of its cell leaves the background
        // showing); a few pixels in from its sides, where the cells' bounds
        // may be a pixel out.
        const auto colourOf = [&](int r, int c, Colour& colour) {
            // Beyond the grid there is no neighbour, so the first and last rows of cells never
            // enter the streak count.
            if (r < 0 || r >= rows) return false;
            const uint8_t* first = Pixel(snap, c * snap.width / columns, r * snap.height / rows);
            for (int y = r * snap.height / rows; y < (r + 1) * snap.height / rows; ++y) {
                for (int x = c * snap.width / columns; x < (c + 1) * snap.width / columns; ++x) {
                    const uint8_t* p = Pixel(snap, x, y);
                    if (p[0] != first[0] || p[1] != first[1] || p[2] != first[2]) return false;
                }
            }
            colour = {double(first[0]), double(first[1]), double(first[2])};
            return true;
        };
        const auto same = [](const Colour& x, const Colour& y) {
            return x.red == y.red && x.green == y.green && x.blue == y.blue;
        };
        const auto apart = [](const uint8_t* p, const uint8_t* q) {
            return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]) > 60;
        };
        const int inset = std::max(1, static_cast<int>(cellWidth) / 4);
        long pixels = 0, dark = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                Colour above, here, below;
                if (!colourOf(r, c, here) || !colourOf(r - 1, c, above) ||
                    !colourOf(r + 1, c, below) || !same(above, here) || !same(here, below)) {
                    continue;
                }
                const int y0 = b.top + r * b.Height() / rows;
                const int y1 = b.top + (r + 1) * b.Height() / rows - 1;
                const int quarter = std::max(1, (y1 - y0 + 1) / 4);
                for (int x = b.left + c * b.Width() / columns + inset;
                     x < b.left + (c + 1) * b.Width() / columns - inset; ++x) {
                    pixels += 2;
                    // Both pixels come from the shot, so a terminal that shows the whole cell in a
                    // slightly different colour has no streak by it. In a cell 16 pixels high, row
                    // 0 is held against row 4 and row 15 against row 11.
                    dark += apart(Pixel(shot, x, y0), Pixel(shot, x, y0 + quarter));
                    dark += apart(Pixel(shot, x, y1), Pixel(shot, x, y1 - quarter));
                }
            }
        }
        // With no cell of this kind streaks is 0 as well, so only edgePixels tells an even picture
        // from an unmeasured one.
        j.edgePixels = pixels;
        j.streaks = pixels == 0 ? 0 : static_cast<double>(dark) / static_cast<double>(pixels);
    }
    return j;
}

Rect WithoutToolBars(const RgbImage& shot, Rect area) {
    // Rows go one at a time until one is less than half light grey; a window grey all over still
    // keeps its last row.
    while (area.top < area.bottom) {
        int grey = 0;
        for (int x = area.left; x <= area.right; ++x) grey += LightGrey(Pixel(shot, x, area.top));
        if (grey * 2 < area.Width()) break;
        ++area.top;
    }
    return area;
}

// xdotool prints lines such as X=100 and WIDTH=800, giving left 100 and right 899. Without its
// output the sizes stay 0 and the rectangle is an empty one, with right and bottom at -1.
Rect WindowRect(const XServer& x, const std::string& window) {
    const std::string text = x.Run("xdotool getwindowgeometry --shell " + window);
    Rect r;
    int width = 0, height = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") r.left = value;
        if (key == "Y") r.top = value;
        if (key == "WIDTH") width = value;
        if (key == "HEIGHT") height = value;
    }
    r.right = r.left + width - 1;
    r.bottom = r.top + height - 1;
    return r;
}

}  // namespace imglook::test
