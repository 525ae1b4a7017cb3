// Speed and size of the terminal forms for the sample test card in a
// 1280x960-pixel box (160x60 cells of 8x16 pixels).
#include <benchmark/benchmark.h>

#include "pcx_writer.h"
#include "platform/picture_forms.h"
#include "platform/program.h"

namespace imglook {
namespace {

IndexedPicture16 Card() {
    const IndexedPicture card = TestCard(480);
    IndexedPicture16 p;
    p.height = card.height;
    p.indexes = card.pixels;
    const auto map = StandardColorMap();
    for (size_t i = 0; i < 16; ++i) p.palette[i] = {map[i * 3], map[i * 3 + 1], map[i * 3 + 2]};
    return p;
}

const PictureBox kBox = FitPicture(160, 60, 8, 16);

template <typename Encode>
void Measure(benchmark::State& state, Encode encode) {
    const IndexedPicture16 card = Card();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = encode(card);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_sent"] = static_cast<double>(bytes);
}

void BM_Kitty(benchmark::State& state) {
    Measure(state, [](const IndexedPicture16& c) { return KittyImage(IndexedPng(c), kBox); });
}
BENCHMARK(BM_Kitty)->Unit(benchmark::kMillisecond);

void BM_Iterm(benchmark::State& state) {
    Measure(state, [](const IndexedPicture16& c) { return ItermImage(IndexedPng(c), kBox); });
}
BENCHMARK(BM_Iterm)->Unit(benchmark::kMillisecond);

void BM_Sixel(benchmark::State& state) {
    Measure(state, [](const IndexedPicture16& c) { return SixelImage(c, kBox); });
}
BENCHMARK(BM_Sixel)->Unit(benchmark::kMillisecond);

void BM_SymbolsTrueColour(benchmark::State& state) {
    Measure(state, [](const IndexedPicture16& c) {
        return SymbolsImage(c, kBox, 8, 16, SymbolColours::TrueColour);
    });
}
BENCHMARK(BM_SymbolsTrueColour)->Unit(benchmark::kMillisecond);

void BM_Symbols256(benchmark::State& state) {
    Measure(state, [](const IndexedPicture16& c) {
        return SymbolsImage(c, kBox, 8, 16, SymbolColours::Indexed256);
    });
}
BENCHMARK(BM_Symbols256)->Unit(benchmark::kMillisecond);

// The emulated planes read out as the indexed picture that every form starts from.
void BM_PlanesToIndexedPicture(benchmark::State& state) {
    ResetProgram();
    std::string out;
    Program().redirect.capture = &out;
    SetVideoMode(VideoMode::Graphics640x480);
    FillVideoBytes(0, 0xA5, kPlaneSize);
    for (auto _ : state) {
        std::vector<uint8_t> indexes = IndexedScreen(Program().adapter);
        benchmark::DoNotOptimize(indexes.data());
    }
}
BENCHMARK(BM_PlanesToIndexedPicture)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace imglook
