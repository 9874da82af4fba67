// Seeded random numbers; every random choice of the game draws from the engine's instance so a seed replays a run.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 5489u) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    /// Uniform integer in [low, high); returns low when the range is empty.
    int range(int low, int high);
    /// Uniform float in [low, high].
    float range(float low, float high);
    /// Uniform float in [0, 1).
    float value();

private:
    std::mt19937_64 gen_;
};

}  // namespace engine
