// The settings' parsers on arbitrary values: IMGLOOK_CELL, with the cell it
// settles beside what a terminal may tell, IMGLOOK_DISPLAY and IMGLOOK_MODE.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/machine/mode_choice_names.h"
#include "platform/screen/cell_size.h"
#include "platform/screen/display_forms.h"
#include "platform/screen/terminal_query.h"

namespace {

using imglook::CellSetting;

// A cell in whole pixels as a real one has it.
bool Whole(double side) {
    return side >= 1 && side <= imglook::kLargestCell && std::floor(side) == side;
}

void CheckCell(std::string_view text) {
    const std::optional<CellSetting> setting = imglook::CellSettingNamed(text);
    if (!setting) return;
    if (text.empty() != (setting->width == 0)) std::abort();
    if (text.empty()) return;
    const bool pixels = !setting->shapeOnly;
    if (pixels && (!Whole(setting->width) || !Whole(setting->height))) std::abort();
    if (!pixels && !(setting->width > 0 && setting->height > 0)) std::abort();
    constexpr std::pair<int, int> kTold[] = {{0, 0}, {1, 1}, {10, 23}, {512, 512}, {-5, 99999}};
    for (const auto& told : kTold) {
        const auto [width, height] = imglook::SettledCell(*setting, told, {0, 0});
        if (width < 1 || height < 1) std::abort();
        if (pixels && (width != static_cast<int>(setting->width) ||
                       height != static_cast<int>(setting->height))) {
            std::abort();
        }
        // A shape keeps the height and is at most twice as wide.
        if (!pixels && width > 2 * height + 1) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckCell(text);
    // A name is taken only as a row of its table spells it.
    if (const auto form = imglook::DisplayFormNamed(text)) {
        if (!text.empty() && imglook::FormRow(*form).name != text) std::abort();
    }
    if (const auto mode = imglook::ModeChoiceNamed(text); mode && !text.empty()) {
        bool spelt = false;
        for (const imglook::ModeChoiceRow& row : imglook::kModeChoices) {
            spelt = spelt || (row.choice == *mode && row.name == text);
        }
        if (!spelt) std::abort();
    }
    return 0;
}
