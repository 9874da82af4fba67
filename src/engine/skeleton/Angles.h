// Angle arithmetic shared by posing and IK.
#pragma once

#include <cmath>

namespace engine {

/// `degrees` brought into -180..180, exactly as `fmod(degrees + 180, 360)` (made positive) less 180 gives
/// it: for sums in 0..720 and -360..0, the usual ones, the same bits come from one comparison and at most
/// one exact addition, without the library's remainder.
inline float wrap180(float degrees) {
    float x = degrees + 180.0f;
    float r;
    if (x >= 0.0f && x < 360.0f)
        r = x;
    else if (x >= 360.0f && x < 720.0f)
        r = x - 360.0f;  // exact: x is within twice the divisor
    else if (x < 0.0f && x > -360.0f)
        r = x + 360.0f;  // the remainder is x itself, then made positive
    else {
        r = std::fmod(x, 360.0f);
        if (r < 0) r += 360.0f;
    }
    return r - 180.0f;
}

}  // namespace engine
