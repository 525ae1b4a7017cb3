// The sixel encoder's speed and bytes for the test card and the dithered
// photograph, from the 640x480 picture to the boxes a terminal gives it.
#include <benchmark/benchmark.h>

#include <span>

#include "pcx_writer.h"
#include "render/sixel_encoder.h"
#include "symbol_screen.h"

namespace imglook {
namespace {

void BM_SixelEncoder(benchmark::State& state) {
    const bool photo = state.range(0) == 1;
    const ScreenPicture picture = photo ? WithColours(DitheredPhoto(480), PhotoColorMap())
                                        : WithColours(TestCard(480), StandardColorMap());
    const auto width = static_cast<int>(state.range(1));
    const int height = width * 3 / 4;
    state.SetLabel(std::string(photo ? "photo " : "card ") + std::to_string(width) + "x" +
                   std::to_string(height));
    const SixelSource source{picture.indexes, picture.width, picture.height,
                             std::span(picture.palette).first(16)};
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        AppendSixel(out, source, width, height);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_sent"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SixelEncoder)->ArgsProduct({{0, 1}, {640, 1280, 2560}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace imglook
