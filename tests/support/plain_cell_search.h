// The cell search that tries every pair and split in order and perceives
// every colour anew: what the quick one (ChooseCell) must choose, for the
// tests to hold it to.
#pragma once

#include <array>

#include "render/cell_choice.h"
#include "util/rgb.h"

namespace imglook::test {

CellChoice PlainCellSearch(const std::array<Rgb, 4>& quadrants, CellMatch& match,
                           CellSplits splits);

}  // namespace imglook::test
