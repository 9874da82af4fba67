#include "Effects.h"

namespace clipsynth {
namespace {

/// Peak level of the loud effects: 1 dB below full scale leaves room for the resampler's overshoot.
constexpr double kLoudPeak = 0.89;
/// Interface ticks are heard many times a minute and sit 6 dB under the action sounds.
constexpr double kUiPeak = 0.45;

/// A struck metal part: inharmonic partials (ratios of a small bar) that die away fast, high ones first.
Mono metalStrike(double baseHz, double seconds, double tau, uint64_t seed) {
    static constexpr double kRatios[] = {1.0, 2.76, 5.40, 8.93};
    static constexpr double kLevels[] = {1.0, 0.6, 0.35, 0.2};
    Mono out(static_cast<size_t>(frames(seconds)));
    Rng rng(seed);
    Svf tick;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int p = 0; p < 4; ++p) {
            v += kLevels[p] * std::sin(kTau * baseHz * kRatios[p] * t) * decay(t, tau / (1.0 + p * 0.7));
        }
        v += 0.8 * tick.band(rng.bipolar(), baseHz * 3.0, 1.2) * decay(t, 0.002);
        out[i] = v * rise(t, 0.0008);
    }
    return out;
}

/// A dull mechanical knock: a resonant low thud with a little filtered noise on top.
Mono thunk(double hz, double seconds, uint64_t seed) {
    Mono out(static_cast<size_t>(frames(seconds)));
    Rng rng(seed);
    Svf body;
    Osc osc;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double tone = osc.sine(hz * (1.0 + 0.6 * decay(t, 0.01))) * decay(t, 0.05);
        double knock = body.band(rng.bipolar(), hz * 4.0, 1.5) * decay(t, 0.012);
        out[i] = (tone + 1.2 * knock) * rise(t, 0.001);
    }
    return out;
}

/// A short burst of band-passed noise: sliding parts and rattles.
Mono rattle(double centreHz, double seconds, double q, uint64_t seed) {
    Mono out(static_cast<size_t>(frames(seconds)));
    Rng rng(seed);
    Svf band;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double grain = 0.6 + 0.4 * std::sin(kTau * 90.0 * t);
        out[i] = band.band(rng.bipolar(), centreHz, q) * gate(t, 0.004, seconds, seconds * 0.6) * grain;
    }
    return out;
}

/// Band-passed noise whose centre glides exponentially from `fromHz` to `toHz`: a whoosh.
Mono whoosh(double fromHz, double toHz, double seconds, double attack, double release, uint64_t seed) {
    Mono out(static_cast<size_t>(frames(seconds)));
    Rng rng(seed);
    Svf band;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double hz = fromHz * std::pow(toHz / fromHz, t / seconds);
        out[i] = band.band(rng.bipolar(), hz, 1.8) * gate(t, attack, seconds, release);
    }
    return out;
}

/// A tone whose pitch glides exponentially, with a soft second harmonic so that it carries on small speakers.
Mono glide(double fromHz, double toHz, double seconds, double attack, double release) {
    Mono out(static_cast<size_t>(frames(seconds)));
    Osc osc;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double hz = fromHz * std::pow(toHz / fromHz, t / seconds);
        double s = osc.sine(hz);
        out[i] = (s + 0.3 * s * s * s) * gate(t, attack, seconds, release);
    }
    return out;
}

/// A struck bell built by frequency modulation (inharmonic ratio 3.5), decaying over `tau` seconds.
Mono bell(double hz, double seconds, double tau) {
    Mono out(static_cast<size_t>(frames(seconds)));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double index = 2.2 * decay(t, tau * 0.4);
        double v = std::sin(kTau * hz * t + index * std::sin(kTau * hz * 3.5 * t));
        out[i] = v * decay(t, tau) * rise(t, 0.002) * rise(seconds - t, 0.02);
    }
    return out;
}

}  // namespace

Mono metalClick() {
    Mono out = metalStrike(1850.0, 0.12, 0.018, 11);
    mixInto(out, thunk(420.0, 0.05, 12), 0, 0.35);
    Svf tame;
    for (double& v : out) v = tame.low(v, 9000.0);
    finishOneShot(out, 0.02);
    normalize(out, kUiPeak);
    return out;
}

Mono pistolShoot() {
    const double seconds = 0.55;
    Mono out(static_cast<size_t>(frames(seconds)));
    Rng rng(21);
    Svf crackFilter, bodyFilter, tailFilter;
    Osc thump;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double n = rng.bipolar();
        double crack = crackFilter.high(n, 2500.0) * decay(t, 0.006);
        double bodyCutoff = 300.0 + 3200.0 * decay(t, 0.03);
        double body = bodyFilter.low(n, bodyCutoff, 1.1) * decay(t, 0.09);
        double low = thump.sine(48.0 + 110.0 * decay(t, 0.025)) * decay(t, 0.12);
        double tail = tailFilter.low(n, 900.0) * decay(t, 0.16) * 0.25;
        double v = 1.1 * crack + 1.6 * body + 1.4 * low + tail;
        out[i] = soft(2.2 * v * rise(t, 0.0004));
    }
    finishOneShot(out, 0.06);
    normalize(out, kLoudPeak);
    return out;
}

Mono gunReload() {
    Mono out(static_cast<size_t>(frames(1.15)));
    mixInto(out, metalStrike(2300.0, 0.09, 0.012, 31), frames(0.00), 0.7);  // magazine catch
    mixInto(out, rattle(1600.0, 0.07, 2.0, 32), frames(0.03), 0.5);         // magazine slides out
    mixInto(out, rattle(1300.0, 0.09, 2.0, 33), frames(0.32), 0.5);         // magazine slides in
    mixInto(out, thunk(170.0, 0.16, 34), frames(0.42), 1.0);                // magazine seats
    mixInto(out, metalStrike(2900.0, 0.07, 0.010, 35), frames(0.42), 0.6);
    mixInto(out, rattle(2200.0, 0.12, 1.5, 36), frames(0.70), 0.55);  // slide pulled back
    mixInto(out, metalStrike(1900.0, 0.10, 0.015, 37), frames(0.74), 0.8);
    mixInto(out, thunk(230.0, 0.18, 38), frames(0.90), 0.9);  // slide slams home
    mixInto(out, metalStrike(1500.0, 0.22, 0.04, 39), frames(0.90), 0.9);
    out.resize(static_cast<size_t>(frames(1.15)));
    Svf tame;
    for (double& v : out) v = tame.low(v, 10000.0);
    finishOneShot(out, 0.05);
    normalize(out, kLoudPeak);
    return out;
}

Mono lazerShoot() {
    const double seconds = 0.36;
    Mono out(static_cast<size_t>(frames(seconds)));
    Osc a, b, vib;
    Svf tone;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double hz = 180.0 + 1600.0 * decay(t, 0.06);
        double wobble = 1.0 + 0.02 * vib.sine(32.0);
        double v = 0.6 * a.square(hz * wobble) + 0.5 * b.saw(hz * 1.007);
        v = tone.low(v, 900.0 + 5000.0 * decay(t, 0.08), 1.4);
        out[i] = v * decay(t, 0.11) * rise(t, 0.002);
    }
    finishOneShot(out, 0.04);
    normalize(out, kLoudPeak * 0.85);
    return out;
}

Mono slowTime() {
    const double seconds = 1.1;
    Mono out = whoosh(4200.0, 180.0, seconds, 0.12, 0.55, 41);
    mixInto(out, glide(620.0, 70.0, seconds, 0.05, 0.5), 0, 0.35);
    mixInto(out, glide(930.0, 105.0, seconds, 0.05, 0.5), 0, 0.12);
    finishOneShot(out, 0.05);
    normalize(out, kLoudPeak * 0.8);
    return out;
}

Mono normalTime() {
    const double seconds = 0.9;
    Mono out = whoosh(220.0, 4200.0, seconds, 0.3, 0.18, 51);
    mixInto(out, glide(110.0, 660.0, seconds, 0.25, 0.15), 0, 0.35);
    mixInto(out, glide(165.0, 990.0, seconds, 0.25, 0.15), 0, 0.12);
    Mono pop = thunk(520.0, 0.12, 52);
    out.resize(static_cast<size_t>(frames(seconds + 0.1)), 0.0);
    mixInto(out, pop, frames(seconds - 0.04), 0.5);
    out.resize(static_cast<size_t>(frames(seconds + 0.1)));
    finishOneShot(out, 0.04);
    normalize(out, kLoudPeak * 0.8);
    return out;
}

Mono spinSound() {
    const double seconds = 0.07;
    Mono out(static_cast<size_t>(frames(seconds)));
    Rng rng(61);
    Svf click;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // A wood block: a strong fundamental, a weak 2.7x partial, a click of noise at the strike.
        double v = std::sin(kTau * 1250.0 * t) * decay(t, 0.012) +
                   0.35 * std::sin(kTau * 1250.0 * 2.7 * t) * decay(t, 0.005) +
                   0.5 * click.band(rng.bipolar(), 3500.0, 1.0) * decay(t, 0.0015);
        out[i] = v * rise(t, 0.0005);
    }
    finishOneShot(out, 0.015);
    normalize(out, kUiPeak);
    return out;
}

Mono reward() {
    Mono out(static_cast<size_t>(frames(1.8)));
    // C major, climbing: C6 E6 G6 then C7 held over a sparkling chord.
    static constexpr double kArpeggio[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) {
        double length = i == 3 ? 1.35 : 0.5;
        mixInto(out, bell(noteHz(kArpeggio[i]), length, i == 3 ? 0.45 : 0.18), frames(0.085 * i), 0.7);
    }
    static constexpr double kChord[] = {72, 76, 79, 84};
    for (double note : kChord) mixInto(out, bell(noteHz(note), 1.4, 0.5), frames(0.34), 0.3);
    Rng sparkle(71);
    for (int i = 0; i < 9; ++i) {
        double note = 96 + 12 * sparkle.uniform();
        mixInto(out, bell(noteHz(note), 0.25, 0.05), frames(0.38 + 0.09 * i), 0.12);
    }
    out.resize(static_cast<size_t>(frames(1.8)));
    Svf tame;
    for (double& v : out) v = tame.low(v, 11000.0);
    finishOneShot(out, 0.15);
    normalize(out, kLoudPeak * 0.85);
    return out;
}

Mono voicePhrase(double pitchHz, double seconds) {
    // Formants of the vowels a, o, i, each held for a third of the phrase with glides between them.
    struct Vowel {
        double f1, f2, f3;
    };
    static constexpr Vowel kVowels[] = {{800, 1200, 2500}, {500, 900, 2400}, {300, 2300, 3000}};
    Mono out(static_cast<size_t>(frames(seconds)));
    Osc glottis;
    Svf f1, f2, f3;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double pos = std::clamp(t / seconds * 3.0, 0.0, 2.999);
        int v = static_cast<int>(pos);
        double frac = std::clamp((pos - v - 0.7) / 0.3, 0.0, 1.0);
        const Vowel& a = kVowels[v];
        const Vowel& b = kVowels[std::min(v + 1, 2)];
        double hz = pitchHz * (1.0 + 0.08 * std::sin(kTau * 1.2 * t) - 0.1 * t / seconds);
        double source = glottis.saw(hz);
        double y = f1.band(source, a.f1 + (b.f1 - a.f1) * frac, 6.0) +
                   0.6 * f2.band(source, a.f2 + (b.f2 - a.f2) * frac, 8.0) +
                   0.25 * f3.band(source, a.f3 + (b.f3 - a.f3) * frac, 10.0);
        out[i] = y * gate(t, 0.04, seconds, 0.12);
    }
    finishOneShot(out, 0.03);
    normalize(out, kLoudPeak * 0.8);
    return out;
}

}  // namespace clipsynth
