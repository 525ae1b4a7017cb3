/*
 * Emulates the display adapter in one static state: stores by offset or by scan line go into the
 * mode's memory, and readouts turn that memory into colour indexes or red, green and blue.
 * SetAdapterMode comes first, since it sizes the memory and loads the palette that the rest relies
 * on. Stores by offset go through the map mask, while stores by scan line choose their planes
 * without it. Colours are worked out only when asked for, from the palette registers and, in the
 * DAC modes, the DAC. Stores and palette changes set a flag that TakeScreenChanged reports and
 * clears.
 */
#include "platform/machine/adapter_state.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/failure.h"

namespace imglook {
namespace {

// The CGA colour that a register read as red, green, blue and intensity shows.
Rgb RgbiColour(uint8_t value) {
    // Bits 0 to 2 stay and bit 4 moves down to bit 3, while bits 3 and 5 are ignored: 0x14 gives 4
    // + 8, colour 12.
    const int number = (value & 7) | (value >> 4 & 1) << 3;
    const std::array<uint8_t, 3>& c = kCgaColours[static_cast<size_t>(number)];
    return {c[0], c[1], c[2]};
}

void LoadDefaultPalette(DisplayAdapter& a) {
    const VideoModeFacts& m = ModeFacts(a.mode);
    a.dac = {};
    a.paletteRegisters = kDefaultPalette;
    if (m.shown == ModeColours::Rgbi) {
        a.paletteRegisters = kRgbiDefaultPalette;
        // Only as many leading registers as the short table holds are replaced; the others keep
        // the defaults copied just before.
        if (m.colours == 4)
            std::copy(kCga4DefaultPalette.begin(), kCga4DefaultPalette.end(),
                      a.paletteRegisters.begin());
        if (m.colours == 2)
            std::copy(kCga2DefaultPalette.begin(), kCga2DefaultPalette.end(),
                      a.paletteRegisters.begin());
        return;
    }
    if (!UsesDac(m)) return;
    // The registers become an identity map onto the first 16 DAC entries. LoadPalette changes only
    // the DAC in these modes, so index i keeps showing entry i. Entries from 16 on stay black.
    for (size_t i = 0; i < 16; ++i) {
        a.paletteRegisters[i] = static_cast<uint8_t>(i);
        a.dac[i] = RgbrgbLevels(kDefaultPalette[i], 21);  // 6-bit levels 0, 21, 42, 63
    }
}

// The mode alone does not prove that there is memory: when SetAdapterMode fails to allocate, the
// old planar mode stays with its memory gone. Callers must ask this before they use Plane.
bool Planar(const DisplayAdapter& a) {
    return ModeFacts(a.mode).memory == VideoMemory::Planes && !a.memory.empty();
}

// The bytes behind a mode's screen.
size_t MemorySize(const VideoModeFacts& m) {
    const auto pixels = static_cast<size_t>(m.width) * static_cast<size_t>(m.height);
    switch (m.memory) {
        case VideoMemory::None:
            return 0;
        case VideoMemory::Planes:
            return static_cast<size_t>(kPlaneCount) * static_cast<size_t>(PlaneBytes(m));
        case VideoMemory::Bytes:
            return pixels;
        case VideoMemory::Rgb:
            return 3 * pixels;
    }
    return 0;
}

// Sets the bits of one scan line of the planes from colour indexes, 8 pixels
// a byte, the leftmost in bit 7; a last byte that is partly filled keeps its
// other bits.
// Bit p of a colour index moved to bit 8p: the four planes' bits of a pixel
// in one word, a byte each.
constexpr std::array<uint32_t, 16> kPlaneBits = [] {
    std::array<uint32_t, 16> bits{};
    for (uint32_t v = 0; v < bits.size(); ++v) {
        // For example, index 5 has bits 0 and 2 set, which become bits 0 and 16: 0x00010001.
        for (uint32_t p = 0; p < kPlaneCount; ++p) bits[v] |= (v >> p & 1) << 8 * p;
    }
    return bits;
}();

size_t PlaneLineStart(const DisplayAdapter& a, int y) {
    return static_cast<size_t>(y) * static_cast<size_t>(ModeFacts(a.mode).width / 8);
}

// Stores count bytes into plane p from offset on; the last byte's low bits
// past `pixels` keep what they held.
void StorePlaneBytes(DisplayAdapter& a, int p, size_t offset, const uint8_t* bytes, size_t pixels) {
    // Nothing is checked against the plane's end here; the callers keep the line and the pixel
    // count within the screen.
    uint8_t* target = a.memory.data() +
                      static_cast<size_t>(p) * static_cast<size_t>(PlaneBytes(ModeFacts(a.mode))) +
                      offset;
    std::memcpy(target, bytes, pixels / 8);
    if (pixels % 8 == 0) return;
    // With 3 pixels left over, keep is 0x1F: the top 3 bits come from bytes and the low 5 stay as
    // they are in the plane.
    const auto keep = static_cast<uint8_t>((1u << (8 - pixels % 8)) - 1);
    target[pixels / 8] =
        static_cast<uint8_t>((target[pixels / 8] & keep) | (bytes[pixels / 8] & ~keep));
}

// Sets the bits of one scan line of the planes from colour indexes, 8 pixels
// a byte, the leftmost in bit 7.
void StorePlanarRow(DisplayAdapter& a, int y, std::span<const uint8_t> pixels) {
    const size_t lineStart = PlaneLineStart(a, y);
    std::array<std::array<uint8_t, kPlaneSize / 1024>, kPlaneCount> planes{};  // 64 bytes a plane
    // A line is handled in pieces of 512 pixels, so 640 pixels take two rounds, of 512 and 128.
    // Each piece but the last is a multiple of 8 pixels, which keeps start / 8 exact.
    for (size_t start = 0; start < pixels.size(); start += 8 * planes[0].size()) {
        const size_t chunk = std::min(pixels.size() - start, 8 * planes[0].size());
        for (size_t x = 0; x < chunk; x += 8) {
            uint32_t word = 0;
            for (size_t i = 0; i < 8; ++i) {
                // Past the end of the piece zeros are shifted in, so that the last pixels still
                // reach the high bits of their byte; StorePlaneBytes then leaves out the padding.
                const uint32_t bits = x + i < chunk ? kPlaneBits[pixels[start + x + i] & 15] : 0;
                // Each round adds one bit to each of the four bytes. After exactly eight rounds
                // the first pixel is in bit 7; one more would push it into the next plane's byte.
                word = word << 1 | bits;
            }
            for (size_t p = 0; p < kPlaneCount; ++p) {
                planes[p][x / 8] = static_cast<uint8_t>(word >> 8 * p);
            }
        }
        for (int p = 0; p < kPlaneCount; ++p) {
            StorePlaneBytes(a, p, lineStart + start / 8, planes[static_cast<size_t>(p)].data(),
                            chunk);
        }
    }
}

// The colour indexes of `bytes` bytes of the four planes, 8 pixels a byte,
// the leftmost in bit 7. The planes and out do not overlap.
void PlanarIndexes(const uint8_t* __restrict p0, const uint8_t* __restrict p1,
                   const uint8_t* __restrict p2, const uint8_t* __restrict p3, int bytes,
                   uint8_t* __restrict out) {
    for (int offset = 0; offset < bytes; ++offset) {
        const uint8_t b0 = p0[offset], b1 = p1[offset], b2 = p2[offset], b3 = p3[offset];
        // Plane p supplies bit p of the index: with bit 7 set in planes 0 and 2 only, the first
        // pixel of the byte is 5.
        for (int bit = 7; bit >= 0; --bit) {
            *out++ = static_cast<uint8_t>((b0 >> bit & 1) | (b1 >> bit & 1) << 1 |
                                          (b2 >> bit & 1) << 2 | (b3 >> bit & 1) << 3);
        }
    }
}

// The colour index of every pixel of a planar screen.
std::vector<uint8_t> PlanarScreen(const DisplayAdapter& a) {
    const VideoModeFacts& facts = ModeFacts(a.mode);
    std::vector<uint8_t> pixels(static_cast<size_t>(facts.width * facts.height));
    // Without memory the picture still has its full size, all of index 0.
    if (a.memory.empty()) return pixels;
    const uint8_t* m = a.memory.data();
    const size_t plane = static_cast<size_t>(PlaneBytes(facts));
    // Only the bytes behind the visible pixels are read; whatever a plane holds after them does
    // not show.
    PlanarIndexes(m, m + plane, m + 2 * plane, m + 3 * plane, facts.width * facts.height / 8,
                  pixels.data());
    return pixels;
}

// The pointer is good only until SetAdapterMode or ResetAdapter replaces the memory.
uint8_t* Plane(DisplayAdapter& a, int p) {
    return a.memory.data() +
           static_cast<size_t>(p) * static_cast<size_t>(PlaneBytes(ModeFacts(a.mode)));
}

// Copies bytes into one plane at offset, wrapping at 64 KiB.
void CopyIntoPlane(uint8_t* plane, uint16_t offset, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        // The offset has 16 bits, so at least one byte fits in each round and the loop ends. 32
        // bytes at 0xFFF0 go as 16 at the end of the 64 KiB and 16 from offset 0.
        const size_t chunk = std::min(count, static_cast<size_t>(kPlaneSize - offset));
        std::memcpy(plane + offset, bytes, chunk);
        bytes += chunk;
        count -= chunk;
        offset = 0;
    }
}

void FillPlane(uint8_t* plane, uint16_t offset, uint8_t value, size_t count) {
    // One round of the 64 KiB already sets each byte, so a longer fill would only store the same
    // value again.
    count = std::min(count, static_cast<size_t>(kPlaneSize));
    while (count > 0) {
        const size_t chunk = std::min(count, static_cast<size_t>(kPlaneSize - offset));
        std::memset(plane + offset, value, chunk);
        count -= chunk;
        offset = 0;
    }
}

}  // namespace

DisplayAdapter& Adapter() {
    static DisplayAdapter state;
    return state;
}

void ResetAdapter() {
    Adapter() = DisplayAdapter{};
}

VideoMode CurrentVideoMode() {
    return Adapter().mode;
}

void SetAdapterMode(VideoMode mode) {
    DisplayAdapter& a = Adapter();
    // The memory comes first: when there is none, the mode stays as it was
    // (without planes, which every store and readout checks for). The old
    // planes go, and the new come fresh as zeros, untouched until written.
    a.memory = PlaneMemory();
    a.memory.resize(MemorySize(ModeFacts(mode)));
    a.mode = mode;
    a.mapMask = kAllPlanes;
    // The mode must be set by now, because the default palette is chosen from the adapter's own
    // mode.
    LoadDefaultPalette(a);
    a.changed = true;
}

bool HasPlanes() {
    return Planar(Adapter());
}

bool TakeScreenChanged() {
    DisplayAdapter& a = Adapter();
    const bool changed = a.changed;
    a.changed = false;
    return changed;
}

bool PaletteFits(VideoMode mode, std::span<const int32_t> values) {
    const VideoModeFacts& m = ModeFacts(mode);
    if (values.size() > static_cast<size_t>(PaletteIndexes(m))) return false;
    const bool dac = UsesDac(m);
    return std::all_of(values.begin(), values.end(), [dac](int32_t v) {
        // The mask leaves six bits in each of the three colour bytes. A negative value has its top
        // bits set, so it fails this test too.
        return dac ? (v & ~0x3F3F3F) == 0 : v >= 0 && v <= 0x3F;
    });
}

void LoadPalette(std::span<const int32_t> values, CallSite site) {
    DisplayAdapter& a = Adapter();
    const bool dac = UsesDac(ModeFacts(a.mode));
    // Text mode is refused even for an empty list.
    if (!ModeFacts(a.mode).graphics || !PaletteFits(a.mode, values)) {
        RaiseFailure(FailureCode::IllegalFunctionCall, site);
    }
    for (int i = static_cast<int>(values.size()) - 1; i >= 0; --i) {
        const auto v = static_cast<uint32_t>(values[static_cast<size_t>(i)]);
        if (dac) {
            // Red is in the lowest byte: 5439, which is 63 + 21 * 256, loads red 63, green 21 and
            // blue 0.
            a.dac[static_cast<size_t>(i)] = {static_cast<uint8_t>(v & 0xFF),
                                             static_cast<uint8_t>(v >> 8 & 0xFF),
                                             static_cast<uint8_t>(v >> 16 & 0xFF)};
        } else {
            a.paletteRegisters[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
        }
    }
    a.changed = true;
}

void SetMapMask(uint8_t mask) {
    Adapter().mapMask = mask;
}

void WriteVideoByte(uint16_t offset, uint8_t value) {
    WriteVideoBytes(offset, {&value, 1});
}

void WriteVideoBytes(uint16_t offset, std::span<const uint8_t> values) {
    DisplayAdapter& a = Adapter();
    if (!Planar(a)) return;
    // A run longer than a plane leaves only its last 64 KiB.
    if (values.size() > static_cast<size_t>(kPlaneSize)) {
        const size_t skip = values.size() - kPlaneSize;
        // The offset moves on with the bytes left out, so the others land where a full store would
        // put them: of 65546 bytes at offset 0, the first 10 are skipped and the store runs from
        // offset 10 round to 9.
        offset = static_cast<uint16_t>(offset + skip);
        values = values.subspan(skip);
    }
    for (int p = 0; p < kPlaneCount; ++p) {
        if (a.mapMask >> p & 1) CopyIntoPlane(Plane(a, p), offset, values.data(), values.size());
    }
    a.changed = true;
}

void FillVideoBytes(uint16_t offset, uint8_t value, int32_t count) {
    DisplayAdapter& a = Adapter();
    if (!Planar(a) || count <= 0) return;
    for (int p = 0; p < kPlaneCount; ++p) {
        if (a.mapMask >> p & 1) FillPlane(Plane(a, p), offset, value, static_cast<size_t>(count));
    }
    a.changed = true;
}

void WritePixelRow(int y, std::span<const uint8_t> pixels) {
    DisplayAdapter& a = Adapter();
    const VideoModeFacts& m = ModeFacts(a.mode);
    // Empty memory covers text mode as well as a mode whose allocation failed.
    if (a.memory.empty() || y < 0 || y >= m.height) return;
    const size_t bytesPerPixel = m.memory == VideoMemory::Rgb ? 3 : 1;
    // The surplus on the right is cut off; a row shorter than the screen leaves the rest of its
    // line as it was.
    pixels = pixels.first(std::min(pixels.size(), static_cast<size_t>(m.width) * bytesPerPixel));
    a.changed = true;
    if (m.memory == VideoMemory::Planes) {
        StorePlanarRow(a, y, pixels);
        return;
    }
    const size_t lineStart = static_cast<size_t>(y) * static_cast<size_t>(m.width) * bytesPerPixel;
    std::memcpy(a.memory.data() + lineStart, pixels.data(), pixels.size());
}

void WritePlaneRow(int y, int plane, std::span<const uint8_t> bytes, int pixels) {
    DisplayAdapter& a = Adapter();
    const VideoModeFacts& m = ModeFacts(a.mode);
    if (!Planar(a) || y < 0 || y >= m.height || plane < 0 || plane >= kPlaneCount) return;
    // The count is held to the screen's width and to the bits that bytes really has, and a
    // negative one becomes 0. In a 640-pixel mode, 10 bytes and a request for 100 pixels store 80.
    // The 64-bit sums keep 8 times the size from overflowing an int.
    const auto count = static_cast<size_t>(
        std::clamp<int64_t>(pixels, 0, std::min<int64_t>(m.width, 8 * int64_t(bytes.size()))));
    a.changed = true;
    StorePlaneBytes(a, plane, PlaneLineStart(a, y), bytes.data(), count);
}

uint8_t* SinglePlaneTarget() {
    DisplayAdapter& a = Adapter();
    if (!Planar(a)) return nullptr;
    for (int p = 0; p < kPlaneCount; ++p) {
        // Comparing the whole mask, not testing a bit, is what rejects several planes at once:
        // mask 4 gives plane 2, mask 5 gives none.
        if (a.mapMask == 1 << p) {
            // Stores through the pointer bypass the adapter, so the change is noted as the pointer
            // is handed out. Once TakeScreenChanged has cleared the flag, later stores through the
            // same pointer go unnoticed until the next call.
            a.changed = true;
            return Plane(a, p);
        }
    }
    return nullptr;
}

namespace {

Rgb RegisterColour(ModeColours shown, uint8_t value) {
    if (shown == ModeColours::Rgbi) return RgbiColour(value);
    const std::array<uint8_t, 3> levels = RgbrgbLevels(value, 85);  // 8-bit levels 0 to 255
    return {levels[0], levels[1], levels[2]};
}

Rgb DacColour(int32_t value) {
    // Scales 0 to 63 onto 0 to 255, and the added 31 rounds to the nearest: 21 gives 5386 / 63,
    // which is 85, and 63 gives 255.
    const auto scale = [](int32_t d) { return ((d & 0x3F) * 255 + 31) / 63; };
    return {static_cast<uint8_t>(scale(value)), static_cast<uint8_t>(scale(value >> 8)),
            static_cast<uint8_t>(scale(value >> 16))};
}

}  // namespace

Rgb PaletteValueColour(VideoMode mode, int32_t value) {
    const VideoModeFacts& m = ModeFacts(mode);
    if (UsesDac(m)) return DacColour(value);
    return RegisterColour(m.shown, static_cast<uint8_t>(value & 0x3F));
}

// An index passes through its palette register first. Without a DAC the register itself holds the
// colour; with one, the register's low 4 bits choose the DAC entry.
Rgb ShownColour(const DisplayAdapter& a, int index) {
    const VideoModeFacts& m = ModeFacts(a.mode);
    const uint8_t reg = a.paletteRegisters[static_cast<size_t>(index & 15)];
    if (!UsesDac(m)) return RegisterColour(m.shown, reg);
    // In the 256-colour modes the index goes to the DAC as it is.
    const size_t entry = m.shown == ModeColours::DacIndex
                             ? static_cast<size_t>(index & (kDacSize - 1))
                             : static_cast<size_t>(reg & 15);
    const std::array<uint8_t, 3>& d = a.dac[entry];
    // Packed with red lowest, the order in which DacColour takes the value apart.
    return DacColour(d[0] | d[1] << 8 | d[2] << 16);
}

std::vector<uint8_t> IndexedScreen(const DisplayAdapter& a) {
    const VideoModeFacts& facts = ModeFacts(a.mode);
    switch (facts.memory) {
        case VideoMemory::Planes:
            return PlanarScreen(a);
        case VideoMemory::Bytes:
            return {a.memory.begin(), a.memory.end()};
        case VideoMemory::None:
        case VideoMemory::Rgb:
            break;
    }
    return {};
}

std::vector<uint8_t> DirectScreen(const DisplayAdapter& a) {
    const VideoModeFacts& facts = ModeFacts(a.mode);
    if (facts.memory != VideoMemory::Rgb) return {};
    std::vector<uint8_t> rgb(MemorySize(facts));
    // Without memory the zeros stay, a black picture of full size.
    if (!a.memory.empty()) std::copy(a.memory.begin(), a.memory.end(), rgb.begin());
    return rgb;
}

}  // namespace imglook
