/*
 * Reads a cell setting from text and settles a cell's size in whole pixels. The setting's width of
 * 0 stands for "not set", and SettledCell relies on that when it weighs the setting against the
 * sizes it is handed. No state is kept between calls.
 */
#include "platform/screen/cell_size.h"

#include <algorithm>
#include <cmath>

#include "platform/screen/terminal_query.h"

namespace imglook {
namespace {

// A positive decimal number (digits, at most one point) taking all of text.
std::optional<double> Number(std::string_view text, bool wholeOnly) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    double value = 0, scale = 0;  // scale: the place of the next decimal, once past the point
    bool digits = false;
    for (const char c : text) {
        // For 2.3 the point sets scale to 0.1 and the 3 adds 0.3. A scale that is no longer 0 also
        // refuses a second point.
        if (c == '.' && !wholeOnly && scale == 0) {
            scale = 0.1;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else {
            return std::nullopt;
        }
    }
    // A lone point has no digits and is refused, as is 0; "1." and ".5" pass.
    if (!digits || value <= 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<CellSetting> CellSettingNamed(std::string_view text) {
    if (text.empty()) return CellSetting{};
    // An x decides for pixels before a colon is looked for, so both sides must then be whole
    // numbers: 10.5x23 is refused.
    const size_t by = text.find_first_of("xX");
    if (by != std::string_view::npos) {
        const auto width = Number(text.substr(0, by), true);
        const auto height = Number(text.substr(by + 1), true);
        // A side past the largest cell is refused before it is made an int,
        // which cannot hold every number of twelve digits.
        if (!width || !height || *width > kLargestCell || *height > kLargestCell ||
            !PlausibleCell(static_cast<int>(*width), static_cast<int>(*height))) {
            return std::nullopt;
        }
        return CellSetting{*width, *height, false};
    }
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto width = Number(text.substr(0, colon), false);
    const auto height = Number(text.substr(colon + 1), false);
    // The limits themselves pass: 2:1 and 1:8 are shapes, 2.1:1 is not.
    if (!width || !height || *width > 2 * *height || *height > 8 * *width) return std::nullopt;
    return CellSetting{*width, *height, true};
}

std::pair<int, int> SettledCell(const CellSetting& setting, std::pair<int, int> told,
                                std::pair<int, int> usual) {
    // Pixels from CellSettingNamed are whole and at most kLargestCell, so the casts lose nothing.
    if (setting.width > 0 && !setting.shapeOnly) {
        return {static_cast<int>(setting.width), static_cast<int>(setting.height)};
    }
    std::pair<int, int> cell = PlausibleCell(told.first, told.second)     ? told
                               : PlausibleCell(usual.first, usual.second) ? usual
                                                                          : kFallbackCell;
    if (setting.shapeOnly) {
        // Shape 1:2.3 on a height of 20 gives 20 / 2.3 = 8.7, so a width of 9. The lower bound of
        // 1 keeps rounding from giving a width of 0.
        cell.first = std::max(
            1, static_cast<int>(std::lround(cell.second * setting.width / setting.height)));
    }
    return cell;
}

std::pair<int, int> KeptCell(std::pair<int, int> known, std::pair<int, int> measured) {
    // A measure that is not plausible leaves the known size as it was, even when that is 0x0.
    if (!PlausibleCell(measured.first, measured.second)) return known;
    if (!PlausibleCell(known.first, known.second)) return measured;
    return {std::min(known.first, measured.first), std::min(known.second, measured.second)};
}

}  // namespace imglook
