// How different two colours look, in OKLab: a colour as the eye tells it
// apart, the distance of a quadrant's colour shown from the one wanted, and
// the cost of a cell's mean shown. Inline, as the cell search weighs them by
// the dozen for every cell.
#pragma once

#include <algorithm>
#include <cmath>

namespace imglook {

// A colour in OKLab: lightness from 0 to 1, the two opponent axes, and its
// chroma (the length of a, b).
struct Perceived {
    float lightness = 0, a = 0, b = 0;
    float chroma = 0;
};

// Below this chroma a colour reads as a grey.
inline constexpr float kGreyChroma = 0.02F;

// Hue counts this much more than lightness: the 256-colour cube's steps are
// coarse, and by lightness alone a dark blue becomes a teal and a dark green
// a grey.
inline constexpr float kHueWeight = 3;
// Chroma lost counts more than chroma gained: a colour shown greyer than it
// is loses its hue.
inline constexpr float kChromaLostWeight = 4, kChromaGainedWeight = 1;
// How much the mean colour of a cell counts beside its four quadrants: with
// it a cell of a colour between two of the palette's mixes both. A mean
// nearer than about a just noticeable difference (in OKLab distance) costs
// nothing, so that a colour the palette nearly has stays one colour rather
// than a texture. Among few colours, where a quadrant is seldom near, the mean
// counts more.
inline constexpr float kMeanWeight = 12, kFewColoursMeanWeight = 16;
// The hue of a cell's mean, which the eye sees from a distance, counts twice
// as much as a quadrant's. (More mixes more: where a terminal's glyphs fall
// short of their cells, as st's may, a mixed cell shows streaks that a cell of
// one colour, a space, never does.)
inline constexpr float kMeanHueWeight = 2 * kHueWeight, kMeanChromaLostWeight = kChromaLostWeight;
inline constexpr float kUnnoticed = 0.015F;
// A cell's mean whose colour is seen (from this chroma on) shown with less
// than half its chroma reads as a grey, its hue gone, however near it comes
// otherwise: two colours that mix to a grey stand for neither. (16 colours
// mix that way often, red and cyan for a dull pink.)
inline constexpr float kHueSeenChroma = 0.025F, kGreyedMeanOff = 0.2F;

// The lightness part of Distance2, its first term: the whole, a sum of terms
// of at least 0, is never less.
inline float LightnessDistance2(const Perceived& wanted, const Perceived& shown) {
    const float lightness = wanted.lightness - shown.lightness;
    return lightness * lightness;
}

inline float Distance2(const Perceived& wanted, const Perceived& shown, float hueWeight,
                       float chromaLostWeight) {
    const float chroma = wanted.chroma - shown.chroma;
    const float a = wanted.a - shown.a, b = wanted.b - shown.b;
    const float hue = std::max(a * a + b * b - chroma * chroma, 0.0F);
    const float chromaWeight = chroma > 0 ? chromaLostWeight : kChromaGainedWeight;
    return LightnessDistance2(wanted, shown) + chromaWeight * chroma * chroma + hueWeight * hue;
}

// How different the colour shown looks from the colour wanted, squared:
// lightness, chroma and hue, hue and chroma lost weighted above lightness so
// that a blue stays a blue where the palette has coarse steps.
inline float PerceivedDistance2(const Perceived& wanted, const Perceived& shown) {
    return Distance2(wanted, shown, kHueWeight, kChromaLostWeight);
}

// How much a cell's mean shown as shown costs beside the mean wanted, weight
// (kMeanWeight or kFewColoursMeanWeight) times the square of: nothing
// within about a just noticeable difference, hue and chroma lost weighted
// above a quadrant's, and more again for a colour shown as a grey.
inline float MeanCost(const Perceived& wanted, const Perceived& shown, float weight) {
    float off = std::max(
        std::sqrt(Distance2(wanted, shown, kMeanHueWeight, kMeanChromaLostWeight)) - kUnnoticed,
        0.0F);
    if (wanted.chroma >= kHueSeenChroma && shown.chroma < wanted.chroma / 2) off += kGreyedMeanOff;
    return weight * off * off;
}

// A colour's hue as CIELAB places it, in which the eye's hue circle is more
// even than in OKLab among blues: the direction of its a and b, of length one
// from kHueFullChroma on and shorter below it, none for a grey; and its
// chroma.
struct SeenHue {
    float a = 0, b = 0;
    float chroma = 0;
};
inline constexpr float kHueFullChroma = 5;

// How much the hue of a cell's mean counts beside the mean and the quadrants
// where the cell's colour is clear (of CIELAB chroma from kHueClearChroma
// on): the weight times one minus the cosine of the angle between the hue
// wanted and the hue shown, a grey shown costing as much as a right angle.
// The distances above make a turn of hue cheap in a dull colour (as its
// chroma squared), and the eye sees it there as well as in a strong one: the
// weight is whole up to kHueDullChroma and falls as the chroma squared above.
inline constexpr float kHueClearChroma = 10, kHueDullChroma = 20, kHueTurnWeight = 1;

// The hue wanted, its direction scaled by its weight (HueTurnCost): none
// where the colour is not clear.
inline SeenHue HueWanted(const SeenHue& wanted) {
    if (wanted.chroma < kHueClearChroma) return {};
    const float dull = std::min(kHueDullChroma / wanted.chroma, 1.0F);
    const float weight = kHueTurnWeight * dull * dull;
    return {weight * wanted.a, weight * wanted.b, weight};
}

// What the hue shown costs beside the hue wanted (as HueWanted gives it):
// never less than nothing, as the search needs of every cost.
inline float HueTurnCost(const SeenHue& wanted, const SeenHue& shown) {
    return std::max(wanted.chroma - (wanted.a * shown.a + wanted.b * shown.b), 0.0F);
}

}  // namespace imglook
