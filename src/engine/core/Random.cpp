#include "engine/core/Random.h"

namespace engine {

// Our own mapping instead of std::uniform_int_distribution: the standard leaves the algorithm to the library,
// and a seed must replay the same run on every platform.
int Random::range(int low, int high) {
    if (high <= low) return low;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = gen_();
    } while (r >= limit);
    return static_cast<int>(low + static_cast<int64_t>(r % span));
}

float Random::value() { return static_cast<float>(static_cast<double>(gen_() >> 40) * (1.0 / 16777216.0)); }

float Random::range(float low, float high) {
    double u = static_cast<double>(gen_() >> 11) * (1.0 / 9007199254740991.0);
    return static_cast<float>(low + (high - low) * u);
}

}  // namespace engine
