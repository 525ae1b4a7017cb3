// Speed and size of the terminal forms for the sample test card in a
// 1280x960-pixel box (160x60 cells of 8x16 pixels).
#include <benchmark/benchmark.h>

#include "pcx_writer.h"
#include "platform/run/program.h"
#include "render/iterm.h"
#include "render/kitty.h"
#include "render/picture_box.h"
#include "render/png_writer.h"
#include "render/sixel.h"
#include "render/symbols.h"
#include "support/linked_libpng.h"
#include "symbol_screen.h"

namespace imglook {
namespace {

ScreenPicture Card() {
    return WithColours(TestCard(480), StandardColorMap());
}

// The dithered indexes go with PhotoColorMap, as the card's go with StandardColorMap. Swapping the
// maps would show other colours and so change the colour errors that BM_Symbols reports.
ScreenPicture Photo() {
    return WithColours(DitheredPhoto(480), PhotoColorMap());
}

// One box serves all the terminal forms here, so their times and sizes can be compared. Symbols
// plays its output back on a screen of 160 by 60 cells, which has to change together with this
// one.
const PictureBox kBox = FitPicture({160, 60, 8, 16}, 0);

// The picture arrives as an argument, so it is built before the loop and stays out of the timing.
// The default Card() is made anew for each call that leaves the argument out.
template <typename Encode>
void Measure(benchmark::State& state, Encode encode, const ScreenPicture& card = Card()) {
    size_t bytes = 0;
    for (auto _ : state) {
        // The string is made and freed inside the loop, so the time includes its allocation as
        // well as the encoding.
        const std::string out = encode(card);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // A plain counter, not a rate: it gives the size of one drawing, the last, however many
    // iterations ran.
    state.counters["bytes_sent"] = static_cast<double>(bytes);
}

void BM_Kitty(benchmark::State& state) {
    Measure(state, [](const ScreenPicture& c) {
        // The PNG is compressed anew in every iteration, so the time covers both libpng's work and
        // the wrapping for the terminal.
        return KittyImage(IndexedPng(c, test::LinkedLibpng()).bytes, kBox);
    });
}
BENCHMARK(BM_Kitty)->Unit(benchmark::kMillisecond);

void BM_Iterm(benchmark::State& state) {
    Measure(state, [](const ScreenPicture& c) {
        return ItermImage(IndexedPng(c, test::LinkedLibpng()).bytes, kBox);
    });
}
BENCHMARK(BM_Iterm)->Unit(benchmark::kMillisecond);

void BM_Sixel(benchmark::State& state) {
    Measure(state, [](const ScreenPicture& c) { return SixelImage(c, kBox); });
}
BENCHMARK(BM_Sixel)->Unit(benchmark::kMillisecond);

// Kitty's PNG, sixel and true-colour symbols of the fit modes' pictures:
// 320x200x256 (0), 640x480 direct colour (1).
ScreenPicture FitPictureOf(const benchmark::State& state) {
    // The callers' labels repeat this test on range(0), so another picture needs a change here, in
    // the labels and in the Arg lists.
    return state.range(0) == 0 ? Blocks256() : ShadesDirect();
}

void BM_FitKitty(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "320x200x256" : "640x480 direct");
    Measure(
        state,
        [](const ScreenPicture& c) {
            return KittyImage(IndexedPng(c, test::LinkedLibpng()).bytes, kBox);
        },
        FitPictureOf(state));
}
BENCHMARK(BM_FitKitty)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FitSixel(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "320x200x256" : "640x480 direct");
    Measure(
        state, [](const ScreenPicture& c) { return SixelImage(c, kBox); }, FitPictureOf(state));
}
BENCHMARK(BM_FitSixel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FitSymbols(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "320x200x256" : "640x480 direct");
    Measure(
        state,
        [](const ScreenPicture& c) { return SymbolsImage(c, kBox, SymbolColours::TrueColour); },
        FitPictureOf(state));
}
BENCHMARK(BM_FitSymbols)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Symbols of a picture: the time, the bytes, and the mean colour error of
// the cells (and of their quarters) against the picture averaged over them.
void Symbols(benchmark::State& state, const ScreenPicture& picture, SymbolColours colours) {
    std::string out;
    for (auto _ : state) {
        // The last drawing outlives the loop, so the playback and error measurement below use real
        // output without adding to the time.
        out = SymbolsImage(picture, kBox, colours);
        benchmark::DoNotOptimize(out.data());
    }
    const SymbolScreen screen = PlaySymbols(out, 160, 60);
    state.counters["bytes_sent"] = static_cast<double>(out.size());
    state.counters["cell_error"] = MeanCellError(screen, kBox, picture);
    state.counters["quadrant_error"] = MeanCellError(screen, kBox, picture, true);
}

void BM_Symbols(benchmark::State& state) {
    const ScreenPicture picture = state.range(0) == 0 ? Card() : Photo();
    // Benchmark arguments are plain integers, so the registration casts each SymbolColours value
    // to int and this cast turns it back.
    const auto colours = static_cast<SymbolColours>(state.range(1));
    state.SetLabel(std::string(state.range(0) == 0 ? "card" : "photo") +
                   (colours == SymbolColours::TrueColour   ? " true colour"
                    : colours == SymbolColours::Indexed256 ? " 256 colours"
                                                           : " 16 colours"));
    Symbols(state, picture, colours);
}
// The product gives six runs: card (0) and photo (1), each in three colour forms.
BENCHMARK(BM_Symbols)
    ->ArgsProduct({{0, 1},
                   {static_cast<int>(SymbolColours::TrueColour),
                    static_cast<int>(SymbolColours::Indexed256),
                    static_cast<int>(SymbolColours::Indexed16)}})
    ->Unit(benchmark::kMillisecond);

// A redraw of the photograph's symbols in 256 and 16 colours, as the
// presenter makes it: the matching kept from the drawing before.
void BM_SymbolsRedraw(benchmark::State& state) {
    const ScreenPicture picture = Photo();
    const auto colours = static_cast<SymbolColours>(state.range(0));
    state.SetLabel(colours == SymbolColours::Indexed256 ? "photo 256 colours" : "photo 16 colours");
    KeptCellMatch kept;
    // This first drawing, outside the timing, fills kept. Without it the first timed iteration
    // would include the full matching and would not be a redraw.
    std::string out =
        SymbolsImage(picture, kBox, colours, SymbolGlyphs::Quadrants, kVgaColours, &kept);
    for (auto _ : state) {
        out = SymbolsImage(picture, kBox, colours, SymbolGlyphs::Quadrants, kVgaColours, &kept);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_sent"] = static_cast<double>(out.size());
}
BENCHMARK(BM_SymbolsRedraw)
    ->Arg(static_cast<int>(SymbolColours::Indexed256))
    ->Arg(static_cast<int>(SymbolColours::Indexed16))
    ->Unit(benchmark::kMillisecond);

// The emulated planes read out as the indexed picture that every form starts from.
void BM_PlanesToIndexedPicture(benchmark::State& state) {
    ResetProgram();
    std::string out;
    RunOutputs().redirect.capture = &out;
    SetVideoMode(VideoMode::Graphics640x480);
    // 0xA5 is 10100101 in binary, so each byte written holds both set and clear bits.
    FillVideoBytes(0, 0xA5, kPlaneSize);
    for (auto _ : state) {
        std::vector<uint8_t> indexes = IndexedScreen(Adapter());
        benchmark::DoNotOptimize(indexes.data());
    }
}
BENCHMARK(BM_PlanesToIndexedPicture)->Unit(benchmark::kMillisecond);

// The screen of each larger mode read out as the picture every form starts
// from: the planes' indexes, the bytes, or red, green and blue.
void BM_ModeScreenReadout(benchmark::State& state) {
    constexpr VideoMode kModes[] = {
        VideoMode::Graphics800x600, VideoMode::Graphics1024x768, VideoMode::Graphics1024x768x256,
        VideoMode::Graphics1280x1024x256, VideoMode::Graphics1280x1024Direct};
    const VideoMode mode = kModes[state.range(0)];
    const VideoModeFacts& m = ModeFacts(mode);
    // Only direct modes get a suffix, so other modes of equal size share a label and are told
    // apart by the argument in the benchmark's name.
    state.SetLabel(std::to_string(m.width) + "x" + std::to_string(m.height) +
                   (m.memory == VideoMemory::Rgb ? " direct" : ""));
    ResetProgram();
    std::string out;
    RunOutputs().redirect.capture = &out;
    SetVideoMode(mode);
    // Three bytes a pixel are enough for red, green and blue: 3840 bytes at a width of 1280. The
    // same line fills every row before timing starts.
    const std::vector<uint8_t> line(3 * static_cast<size_t>(m.width), 0xA5);
    for (int y = 0; y < m.height; ++y) WritePixelRow(y, line);
    for (auto _ : state) {
        std::vector<uint8_t> pixels =
            m.memory == VideoMemory::Rgb ? DirectScreen(Adapter()) : IndexedScreen(Adapter());
        benchmark::DoNotOptimize(pixels.data());
    }
    // The rate is pixels times iterations over time, and kInvert turns it into seconds per pixel.
    // For 800x600, 480,000 pixels in 0.48 ms give 1e-9, which the console prints as 1n.
    state.counters["ns_per_pixel"] = benchmark::Counter(
        static_cast<double>(m.width) * m.height,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// DenseRange includes both ends, so 0 to 4 covers the five entries of kModes. The two must change
// together, as a larger argument would index past the array.
BENCHMARK(BM_ModeScreenReadout)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace imglook
