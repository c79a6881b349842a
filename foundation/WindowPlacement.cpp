/*
 * Converts window positions between screen pixels and twips, and decides for one axis whether a
 * stored position is kept or replaced by a centred one. The conversions compute in double and
 * clamp the result to the int32 range. Each placement rule falls back to centring in more cases
 * than the one before it: below 1, then also at or past the screen size, then also when the window
 * would not fit.
 */
#include "foundation/WindowPlacement.h"

#include <cmath>
#include <limits>

namespace {

// NaN and infinities fail isfinite and also fall back to 96, so a conversion never divides by zero
// or by a negative dpi.
double usableDpi(double dpi) {
    return (std::isfinite(dpi) && dpi > 0) ? dpi : 96.0;
}

std::int32_t clampToInt32(double v) {
    // The negated comparisons send a NaN to the lower bound instead of into llround, and any value
    // at or past a bound becomes that bound.
    if (!(v > std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (!(v < std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::llround(v));
}

std::int32_t centred(std::int32_t screenTwips, std::int32_t windowTwips) {
    // The difference is taken in 64 bits so that extreme inputs cannot overflow: a 19200-twip
    // screen and a 12000-twip window give 3600.
    const std::int64_t free = std::int64_t{screenTwips} - std::int64_t{windowTwips};
    return free > 0 ? static_cast<std::int32_t>(free / 2) : 0;
}

}  // namespace

std::int32_t PixelsToTwips(std::int32_t pixels, double dpi) {
    return clampToInt32(static_cast<double>(pixels) * 1440.0 / usableDpi(dpi));
}

std::int32_t TwipsToPixels(std::int32_t twips, double dpi) {
    return clampToInt32(static_cast<double>(twips) * usableDpi(dpi) / 1440.0);
}

std::int32_t PlaceOnAxis(std::int32_t stored, std::int32_t screenTwips, std::int32_t windowTwips) {
    return stored < 1 ? centred(screenTwips, windowTwips) : stored;
}

std::int32_t PlaceMainWindowOnAxis(std::int32_t stored, std::int32_t screenTwips,
                                   std::int32_t windowTwips) {
    return (stored < 1 || stored >= screenTwips) ? centred(screenTwips, windowTwips) : stored;
}

std::int32_t PlaceWholeWindowOnAxis(std::int32_t stored, std::int32_t screenTwips,
                                    std::int32_t windowTwips) {
    // The sum is taken in 64 bits; a window at 15000 that is 6000 wide overruns 19200, so it is
    // centred at 6600.
    if (std::int64_t{stored} + std::int64_t{windowTwips} > std::int64_t{screenTwips})
        return centred(screenTwips, windowTwips);
    return PlaceMainWindowOnAxis(stored, screenTwips, windowTwips);
}
