/*
 * Finds a cell's colours and split by brute force: an exact one-colour answer ends the search at
 * once, else each pairing of the scored backgrounds and fronts is offered to the running best with
 * each allowed split.
 */
#include "support/plain_cell_search.h"

#include "render/cell_scoring.h"

namespace imglook::test {

CellChoice PlainCellSearch(const std::array<Rgb, 4>& quadrants, CellMatch& match,
                           CellSplits splits) {
    const Rgb mean = CellMean(quadrants);
    if (const auto one = ExactOneColour(quadrants, mean, match.Background(), nullptr)) return *one;
    const CellScores s = ScoreCell(quadrants, mean, match, nullptr);
    BestCell best;
    for (size_t back = 0; back < s.backs.count; ++back) {
        for (size_t front = 0; front < s.fronts.count; ++front) {
            for (unsigned split = 0; split < 16; ++split) {
                // Bit n of splits allows split n: 0b101 lets through 0 and 2.
                if ((splits >> split & 1) == 0) continue;
                const float mix = MeanCostOf(s, front, back, kQuadrantsIn[split], nullptr);
                Offer(best, s, front, back, split, SplitCost(mix, s, front, back, split));
            }
        }
    }
    return AsDrawn(best.choice, s);
}

}  // namespace imglook::test
