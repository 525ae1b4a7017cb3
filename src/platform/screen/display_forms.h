// The forms the picture can take on a terminal, one row each: the name that
// IMGLOOK_DISPLAY gives it, how it is drawn and how it is taken off again,
// what it needs the terminal query for and what it gives way to. A new form
// is an enumerator and a row; --help, the presenter and the signal-time
// clean-up all read the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/libraries.h"
#include "render/iterm.h"
#include "render/kitty.h"
#include "render/sixel.h"
#include "render/symbols.h"
#include "util/named_rows.h"

namespace imglook {

enum class DisplayForm : uint8_t { Auto, Kitty, Iterm, Sixel, Symbols, None };

// What a form needs the terminal query for. The presenter sends the query
// only when a need is not settled otherwise.
enum QueryNeed : uint8_t {
    kNeedsCellSize = 1,        // a cell's pixels, unless the terminal's size gives them
    kNeedsColours = 2,         // the version, unless the environment vouches for true colour
    kNeedsForm = 4,            // what the terminal draws, to pick the form (auto)
    kNeedsLargestGraphic = 8,  // the largest picture the terminal takes (sixel)
};

struct DisplayFormRow {
    DisplayForm form;
    std::string_view name;  // the value of IMGLOOK_DISPLAY
    // The picture in this form, placed in the drawing's box; nothing when it
    // cannot be made (no memory for a PNG, no sixel encoder), and then the
    // fallback draws it. Null for Auto, which is settled before anything is
    // drawn, and for None.
    std::string (*draw)(const PictureDrawing& drawing);
    // Takes a picture of this form off the terminal again, before it is drawn
    // anew and when the text screen returns. Fixed bytes, so that a signal
    // handler can send them; empty when clearing the screen is enough.
    std::string_view erase;
    // The height in pixels of the bands the form draws in (sixel: 6), after
    // which it leaves the cursor below the picture; 0 when it draws in cells.
    int bandHeight;
    // Loads the library the form draws with, once it is chosen; false when
    // that cannot be loaded. Null when it needs none.
    bool (*ready)();
    uint8_t queryNeeds;  // QueryNeed flags; 0 when the form never asks
    // The form drawn instead when ready() fails or the drawing cannot be
    // made; one that needs no library.
    DisplayForm fallback;
};

inline constexpr std::array<DisplayFormRow, 6> kDisplayForms{{
    {DisplayForm::Auto, "auto", nullptr, "", 0, nullptr, kNeedsForm | kNeedsCellSize,
     DisplayForm::Auto},
    {DisplayForm::Kitty, "kitty", DrawKitty, kKittyDelete, 0, LibpngReady, kNeedsCellSize,
     DisplayForm::Symbols},
    {DisplayForm::Iterm, "iterm", DrawIterm, "", 0, LibpngReady, kNeedsCellSize,
     DisplayForm::Symbols},
    {DisplayForm::Sixel, "sixel", DrawSixel, "", 6, nullptr, kNeedsLargestGraphic | kNeedsCellSize,
     DisplayForm::Symbols},
    {DisplayForm::Symbols, "symbols", DrawSymbols, "", 0, nullptr, kNeedsColours | kNeedsCellSize,
     DisplayForm::Symbols},
    {DisplayForm::None, "none", nullptr, "", 0, nullptr, 0, DisplayForm::None},
}};

static_assert(
    [] {
        for (size_t i = 0; i < kDisplayForms.size(); ++i) {
            if (static_cast<size_t>(kDisplayForms[i].form) != i) return false;
        }
        return true;
    }(),
    "kDisplayForms has one row per DisplayForm, in its order");

static_assert(
    [] {
        for (const DisplayFormRow& row : kDisplayForms) {
            const DisplayFormRow& fallback = kDisplayForms[static_cast<size_t>(row.fallback)];
            if (fallback.ready != nullptr) return false;
            if (row.draw != nullptr && fallback.draw == nullptr) return false;
        }
        return true;
    }(),
    "a form falls back to one that needs no library and draws whenever it does");

constexpr const DisplayFormRow& FormRow(DisplayForm form) {
    return kDisplayForms[static_cast<size_t>(form)];
}

// The form named by IMGLOOK_DISPLAY (the empty value is auto); nothing for an
// unknown name.
constexpr std::optional<DisplayForm> DisplayFormNamed(std::string_view name) {
    if (name.empty()) return DisplayForm::Auto;
    return RowNamed(kDisplayForms, name, &DisplayFormRow::form);
}

// Every form's name in the table's order, separated by '|'.
inline constexpr std::string_view kDisplayFormValues = kJoinedNames<kDisplayForms>;

}  // namespace imglook
