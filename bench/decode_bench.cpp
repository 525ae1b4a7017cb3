// Speed of the decoder and of whole headless runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "display/decode_image.h"
#include "display/fit_decoder.h"
#include "display/fit_display.h"
#include "display/pixel_layout.h"
#include "inspect/inspect_file.h"
#include "pcx_writer.h"
#include "platform/machine/adapter.h"
#include "platform/machine/file_access.h"
#include "platform/run/program.h"
#include "platform/run/run.h"

namespace imglook {
namespace {

// The process id in the name keeps benchmark processes running side by side off each other's
// files. The caller sees to removal: DecodeLoop unlinks the path it is given, and
// BM_HeadlessRunHostile unlinks its own.
std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = "/tmp/imglook-bench-" + std::to_string(getpid()) + "-" + name;
    WriteBytesToFile(path, bytes);
    return path;
}

// The widest range of lines that 16-bit fields can hold: 32767 + 32768 + 1 = 65,536 lines, each of
// 4 * 32767 = 131,068 stored bytes.
PcxHeader HostileHeader() {
    PcxHeader h = StandardHeader(480);
    h.yMin = -32768;
    h.yMax = 32767;
    h.bytesPerLine = 32767;
    return h;
}

// Data as a dithered photograph encodes: mostly literals, some short runs,
// every line `parts` parts (planes) of partLength bytes; by default as the
// planar modes' four of 80.
std::vector<uint8_t> DitheredData(int lines, int parts = 4, int partLength = 80) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> literal(0, 0xBF), value(0, 255), choice(0, 9), length(2, 4);
    std::vector<uint8_t> data;
    for (int part = 0; part < lines * parts; ++part) {
        int left = partLength;
        while (left > 0) {
            if (choice(rng) < 8 || left < 2) {
                data.push_back(static_cast<uint8_t>(literal(rng)));
                --left;
            } else {
                const int run = std::min(left, length(rng));
                data.push_back(static_cast<uint8_t>(0xC0 | run));
                data.push_back(static_cast<uint8_t>(value(rng)));
                left -= run;
            }
        }
    }
    return data;
}

// Decodes the file at path with the header, over and over: as four planes
// in 640x480, or with fit in the file's own layout and mode.
void DecodeLoop(benchmark::State& state, const PcxHeader& header, const std::string& path,
                bool fit = false) {
    std::string out;
    ResetProgram();
    RunOutputs().redirect.capture = &out;
    Facts().header = header;
    OpenBinaryFile(path, CallSite::ShowOpen);
    const std::optional<PixelLayout> layout = fit ? DecodableLayout(header) : std::nullopt;
    if (layout) {
        SetUpFitDisplay(header, *layout);
    } else {
        SetVideoMode(VideoMode::Graphics640x480);
    }
    for (auto _ : state) {
        SeekFile(129, CallSite::ShowSeek);
        if (layout) {
            DecodeFitImage(header, *layout);
        } else {
            DecodeImage();
        }
        benchmark::DoNotOptimize(Adapter().memory.data());
    }
    const int64_t bytes = BinaryFileState().position - 128;
    state.SetBytesProcessed(state.iterations() * bytes);
    CloseFileQuietly();
    unlink(path.c_str());
}

void BM_DecodeTestCard(benchmark::State& state) {
    const auto data = EncodePlanes(TestCard(480));
    DecodeLoop(state, StandardHeader(480),
               WriteTemp("card", PcxFileBytes(StandardHeader(480), data)));
}
BENCHMARK(BM_DecodeTestCard)->Unit(benchmark::kMicrosecond);

// A dithered photograph, as make bench-compare shows it: mostly literals.
void BM_DecodeDitheredPhoto(benchmark::State& state) {
    const auto data = EncodePlanes(DitheredPhoto(480));
    DecodeLoop(state, StandardHeader(480),
               WriteTemp("photo", PcxFileBytes(StandardHeader(480), data)));
}
BENCHMARK(BM_DecodeDitheredPhoto)->Unit(benchmark::kMicrosecond);

// No data follows the header, so the decoder meets the end of the file in the first line and
// ZeroLines fills in for the others.
void BM_DecodeHostileHeader(benchmark::State& state) {
    DecodeLoop(state, HostileHeader(), WriteTemp("hostile", PcxFileBytes(HostileHeader(), {})));
}
BENCHMARK(BM_DecodeHostileHeader)->Unit(benchmark::kMicrosecond);

// The longest decode: 65,536 lines of four 32,767-byte parts over a sparse
// 16 GiB file, whose zeros are literals that never end the data.
void BM_DecodeHostileSparse16GiB(benchmark::State& state) {
    const std::string path = WriteTemp("sparse", PcxFileBytes(HostileHeader(), {}));
    // Growing the file this way leaves a hole that takes up almost no disk space. The decode uses
    // 65,536 * 131,068 bytes, just under 8 GiB, so it stays short of the end. The 64-bit operand
    // matters, as 16 << 30 overflows an int.
    if (truncate(path.c_str(), int64_t{16} << 30) != 0) state.SkipWithError("truncate");
    DecodeLoop(state, HostileHeader(), path);
}
BENCHMARK(BM_DecodeHostileSparse16GiB)->Unit(benchmark::kMillisecond);

void BM_DecodeDithered10MB(benchmark::State& state) {
    PcxHeader h = StandardHeader(480);
    h.yMax = 32767;
    // The 32,768 lines of 320 bytes make 10,485,760 bytes once decoded. Most lines are overwritten
    // by later ones, so this mainly times PassOverLine on mixed literals and runs.
    const auto data = DitheredData(32768);
    DecodeLoop(state, h, WriteTemp("dithered", PcxFileBytes(h, data)));
}
BENCHMARK(BM_DecodeDithered10MB)->Unit(benchmark::kMillisecond);

PcxHeader FitHeader(int bitsPerPixel, int planes, int width, int height) {
    PcxHeader h = StandardHeader(height);
    h.bitsPerPixel = static_cast<uint8_t>(bitsPerPixel);
    h.colorPlanes = static_cast<uint8_t>(planes);
    h.xMax = static_cast<int16_t>(width - 1);
    h.yMax = static_cast<int16_t>(height - 1);
    h.bytesPerLine = static_cast<int16_t>(width * bitsPerPixel / 8);
    return h;
}

void BM_FitDecode320x200x256(benchmark::State& state) {
    const PcxHeader h = FitHeader(8, 1, 320, 200);
    DecodeLoop(state, h, WriteTemp("fit256", PcxFileBytes(h, DitheredData(200, 1, 320))), true);
}
BENCHMARK(BM_FitDecode320x200x256)->Unit(benchmark::kMicrosecond);

void BM_FitDecode640x480x24(benchmark::State& state) {
    const PcxHeader h = FitHeader(8, 3, 640, 480);
    DecodeLoop(state, h, WriteTemp("fit24", PcxFileBytes(h, DitheredData(480, 3, 640))), true);
}
BENCHMARK(BM_FitDecode640x480x24)->Unit(benchmark::kMicrosecond);

// The planar data of the dithered photograph through the fit decoder: the
// same bytes as BM_DecodeDitheredPhoto.
void BM_FitDecodeDitheredPhoto(benchmark::State& state) {
    const auto data = EncodePlanes(DitheredPhoto(480));
    DecodeLoop(state, StandardHeader(480),
               WriteTemp("fitphoto", PcxFileBytes(StandardHeader(480), data)), true);
}
BENCHMARK(BM_FitDecodeDitheredPhoto)->Unit(benchmark::kMicrosecond);

// Each mode that fit adds, from its picture's layout: a dithered picture of
// the mode's size (the CGA's with the CGA's palette information in the
// header); per pixel the cost of the decoder and the adapter's stores.
struct FitModeCase {
    const char* label;
    int bitsPerPixel, planes, width, height;
    bool cga;
};

constexpr FitModeCase kFitModes[] = {
    {"CGA 320x200x4", 2, 1, 320, 200, true},        {"CGA 640x200x2", 1, 1, 640, 200, true},
    {"640x400x256", 8, 1, 640, 400, false},         {"800x600x16 planar", 1, 4, 800, 600, false},
    {"800x600x256", 8, 1, 800, 600, false},         {"800x600 direct", 8, 3, 800, 600, false},
    {"1024x768x16 planar", 1, 4, 1024, 768, false}, {"1024x768x256", 8, 1, 1024, 768, false},
    {"1024x768 direct", 8, 3, 1024, 768, false},    {"1280x1024x256", 8, 1, 1280, 1024, false},
    {"1280x1024 direct", 8, 3, 1280, 1024, false},
};

void BM_FitDecodeMode(benchmark::State& state) {
    const FitModeCase& c = kFitModes[state.range(0)];
    state.SetLabel(c.label);
    PcxHeader h = FitHeader(c.bitsPerPixel, c.planes, c.width, c.height);
    if (c.cga) {
        h.colorMap = {};
        h.colorMap[0] = 0x10;  // blue behind palette 1, bright
        h.colorMap[3] = 0x60;
    }
    const int partLength = (c.width * c.bitsPerPixel + 7) / 8;
    const auto data = DitheredData(c.height, c.planes, partLength);
    DecodeLoop(state, h, WriteTemp("fitmode", PcxFileBytes(h, data)), true);
    state.counters["pixels"] = static_cast<double>(c.width) * c.height;
    state.counters["ns_per_pixel"] = benchmark::Counter(
        static_cast<double>(c.width) * c.height,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FitDecodeMode)->DenseRange(0, std::size(kFitModes) - 1)->Unit(benchmark::kMicrosecond);

// A whole run with no terminal: report, key, display, key, end.
void BM_HeadlessRunHostile(benchmark::State& state) {
    const std::string path = WriteTemp("run", PcxFileBytes(HostileHeader(), {}));
    for (auto _ : state) {
        // Making the pipe and the setup stays out of the measured time.
        state.PauseTiming();
        int keys[2];
        if (pipe(keys) != 0 || write(keys[1], "ab", 2) != 2) state.SkipWithError("pipe");
        // With the writing end closed, a read after the two keys meets the end of input instead of
        // waiting.
        close(keys[1]);
        std::string out;
        RunSetup setup;
        setup.commandLine = " " + path;
        setup.keyboardFd = keys[0];
        setup.stdoutCapture = &out;
        setup.displayForm = DisplayForm::None;
        state.ResumeTiming();
        benchmark::DoNotOptimize(RunProgram(setup, InspectFile));
        close(keys[0]);
    }
    unlink(path.c_str());
}
BENCHMARK(BM_HeadlessRunHostile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace imglook

BENCHMARK_MAIN();
