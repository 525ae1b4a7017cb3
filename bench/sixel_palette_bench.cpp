// A direct-colour picture in sixel: the palette made from it for the
// terminal's registers, the whole frame, and the floor under the frame: the
// time its bytes take through a pseudo-terminal to a reader that keeps up.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "render/picture_box.h"
#include "render/sixel.h"
#include "render/sixel_palette.h"
#include "symbol_screen.h"

namespace imglook {
namespace {

// A binary PPM (P6) of 640x480 pixels of 8 bits a channel; nothing when the
// file is not one.
std::optional<ScreenPicture> ReadPpm(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, most = 0;
    in >> magic >> width >> height >> most;
    in.get();
    if (!in || magic != "P6" || width != 640 || height != 480 || most != 255) return std::nullopt;
    ScreenPicture p;
    p.width = width;
    p.height = height;
    p.colours = 0;
    p.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
    if (!in) return std::nullopt;
    return p;
}

// IMGLOOK_BENCH_PHOTO=photo.ppm: a real photograph of 640x480 in place of
// the made one (`convert photo.jpg -resize 640x480! photo.ppm`).
const ScreenPicture& Photo() {
    static const ScreenPicture photo = [] {
        const char* path = std::getenv("IMGLOOK_BENCH_PHOTO");
        if (path != nullptr) {
            if (std::optional<ScreenPicture> read = ReadPpm(path)) return *read;
        }
        return PhotoDirect(640, 480);
    }();
    return photo;
}

// The picture at its own size: 80x31 cells of 8x16 pixels.
const PictureBox kBox = FitPicture({80, 31, 8, 16}, 6);

// The peak signal-to-noise ratio of the picture in its sixel colours, in dB.
double Psnr(const ScreenPicture& picture, const SixelColours& colours) {
    double error = 0;
    const size_t pixels = picture.rgb.size() / 3;
    for (size_t i = 0; i < pixels; ++i) {
        const Rgb shown = colours.palette[colours.indexes[i]];
        const int dr = shown.red - picture.rgb[3 * i], dg = shown.green - picture.rgb[3 * i + 1],
                  db = shown.blue - picture.rgb[3 * i + 2];
        error += dr * dr + dg * dg + db * db;
    }
    const double mse = error / (3.0 * static_cast<double>(pixels));
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

void Palette(benchmark::State& state, const ScreenPicture& picture) {
    const auto registers = static_cast<int>(state.range(0));
    SixelColours colours;
    for (auto _ : state) {
        colours = SixelColoursOf(picture, registers);
        benchmark::DoNotOptimize(colours.indexes.data());
    }
    state.counters["psnr"] = Psnr(picture, colours);
}

void BM_SixelPalette(benchmark::State& state) {
    state.SetLabel("640x480 photo in " + std::to_string(state.range(0)) + " registers");
    Palette(state, Photo());
}
BENCHMARK(BM_SixelPalette)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// Smooth shades with a blue of noise: nearly every bin of the palette's
// count has colours.
void BM_SixelPaletteShades(benchmark::State& state) {
    state.SetLabel("640x480 shades in " + std::to_string(state.range(0)) + " registers");
    Palette(state, ShadesDirect());
}
BENCHMARK(BM_SixelPaletteShades)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_SixelDirectFrame(benchmark::State& state) {
    const auto registers = static_cast<int>(state.range(0));
    state.SetLabel("640x480 photo in " + std::to_string(registers) + " registers");
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = SixelImage(Photo(), kBox, registers);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_sent"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SixelDirectFrame)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

// The frame's bytes written to a pseudo-terminal in raw mode while a thread
// reads them from its other side.
void BM_SixelDirectFramePtyWrite(benchmark::State& state) {
    const std::string frame = SixelImage(Photo(), kBox, 256);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    state.SetLabel("640x480 photo, " + std::to_string(frame.size()) + " bytes");
    for (auto _ : state) {
        std::thread reader([&] {
            char buffer[1 << 16];
            for (size_t got = 0; got < frame.size();) {
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
        });
        for (size_t sent = 0; sent < frame.size();) {
            const ssize_t n = write(slave, frame.data() + sent, frame.size() - sent);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        reader.join();
    }
    close(slave);
    close(master);
}
BENCHMARK(BM_SixelDirectFramePtyWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace imglook
