// Signal building blocks of the clip synthesizer: buffers, oscillators, envelopes, filters and noise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace clipsynth {

/// Sample rate of every generated clip, in frames per second (CD rate: every phone mixes it natively).
inline constexpr int kRate = 44100;
inline constexpr double kTau = 6.283185307179586476925;

using Mono = std::vector<double>;

struct Stereo {
    Mono left, right;
};

/// Number of frames in `seconds`, rounded to the nearest frame.
inline int frames(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

/// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
inline double noteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

/// Deterministic noise, so that every build writes byte-identical clips.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    /// Uniform in [0, 1).
    double uniform() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
    }
    /// Uniform in [-1, 1).
    double bipolar() { return uniform() * 2.0 - 1.0; }

  private:
    uint64_t state_;
};

/// Exponential decay with time constant `tau` seconds, 1 at t = 0.
inline double decay(double t, double tau) { return t < 0 ? 0 : std::exp(-t / tau); }

/// Raised-cosine rise from 0 to 1 over `length` seconds: an attack that never clicks.
inline double rise(double t, double length) {
    if (t <= 0) return 0;
    if (t >= length) return 1;
    return 0.5 - 0.5 * std::cos(kTau * 0.5 * t / length);
}

/// Attack, hold at 1, then a raised-cosine release that reaches 0 at `length` seconds.
inline double gate(double t, double attack, double length, double release) {
    if (t < 0 || t >= length) return 0;
    return rise(t, attack) * rise(length - t, release);
}

/// Correction that removes the step of a naive saw or square at a wrap (phase in cycles, dt = f / rate).
inline double polyBlep(double phase, double dt) {
    if (phase < dt) {
        double x = phase / dt;
        return x + x - x * x - 1.0;
    }
    if (phase > 1.0 - dt) {
        double x = (phase - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

/// Phase-accumulating oscillator whose frequency may change every sample (sweeps, vibrato).
class Osc {
  public:
    explicit Osc(double phase = 0) : phase_(phase) {}
    double sine(double hz) { return std::sin(kTau * advance(hz)); }
    /// Band-limited saw, -1..1.
    double saw(double hz) {
        double dt = hz / kRate;
        double p = advance(hz);
        return 2.0 * p - 1.0 - polyBlep(p, dt);
    }
    /// Band-limited square, -1..1.
    double square(double hz) {
        double dt = hz / kRate;
        double p = advance(hz);
        double q = std::fmod(p + 0.5, 1.0);
        return (p < 0.5 ? 1.0 : -1.0) + polyBlep(p, dt) - polyBlep(q, dt);
    }
    double phase() const { return phase_; }

  private:
    /// Returns the phase of this sample, then steps it.
    double advance(double hz) {
        double p = phase_;
        phase_ += hz / kRate;
        phase_ -= std::floor(phase_);
        return p;
    }
    double phase_;
};

/// Zero-delay-feedback state-variable filter; stays stable while its cutoff sweeps every sample.
class Svf {
  public:
    struct Out {
        double low, band, high;
    };
    Out process(double x, double cutoffHz, double q) {
        double fc = std::clamp(cutoffHz, 10.0, kRate * 0.45);
        double g = std::tan(kTau * 0.5 * fc / kRate);
        double k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        double v3 = x - ic2_;
        double v1 = a1 * ic1_ + a2 * v3;
        double v2 = ic2_ + a2 * ic1_ + a3 * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        return {v2, v1, x - k * v1 - v2};
    }
    double low(double x, double hz, double q = 0.707) { return process(x, hz, q).low; }
    double band(double x, double hz, double q = 0.707) { return process(x, hz, q).band; }
    double high(double x, double hz, double q = 0.707) { return process(x, hz, q).high; }

  private:
    double ic1_ = 0, ic2_ = 0;
};

/// Largest absolute sample value.
inline double peak(const Mono& m) {
    double p = 0;
    for (double v : m) p = std::max(p, std::abs(v));
    return p;
}

/// Scales so that the largest absolute sample is `target`.
inline void normalize(Mono& m, double target) {
    double p = peak(m);
    if (p <= 0) return;
    for (double& v : m) v *= target / p;
}

/// Gentle saturation: linear near zero, approaching ±1; gives transients weight without hard clipping.
inline double soft(double x) { return std::tanh(x); }

/// Adds `src` into `dst` starting at frame `at`, growing `dst` when needed.
inline void mixInto(Mono& dst, const Mono& src, int at, double gain = 1.0) {
    if (at < 0) return;
    size_t need = static_cast<size_t>(at) + src.size();
    if (dst.size() < need) dst.resize(need, 0.0);
    for (size_t i = 0; i < src.size(); ++i) dst[static_cast<size_t>(at) + i] += src[i] * gain;
}

/// Removes the constant offset and fades the last `fadeSeconds` to silence, so that a one-shot effect
/// starts and ends on zero and pushes no speaker cone off centre.
inline void finishOneShot(Mono& m, double fadeSeconds) {
    if (m.empty()) return;
    Svf dc;
    for (double& v : m) v = dc.high(v, 20.0);
    int fade = std::min(frames(fadeSeconds), static_cast<int>(m.size()));
    for (int i = 0; i < fade; ++i) {
        size_t idx = m.size() - 1 - static_cast<size_t>(i);
        m[idx] *= rise(static_cast<double>(i) / kRate, fadeSeconds);
    }
    // What the high-pass leaves of the mean is taken out along a Hann window, which is zero at both ends,
    // so the correction cannot itself put a step at the start or the end.
    double sum = 0, windowSum = 0;
    std::vector<double> window(m.size());
    for (size_t i = 0; i < m.size(); ++i) {
        window[i] = 0.5 - 0.5 * std::cos(kTau * static_cast<double>(i) / static_cast<double>(m.size()));
        sum += m[i];
        windowSum += window[i];
    }
    if (windowSum <= 0) return;
    for (size_t i = 0; i < m.size(); ++i) m[i] -= sum / windowSum * window[i];
}

}  // namespace clipsynth
