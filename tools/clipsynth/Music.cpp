#include "Music.h"

#include <array>

namespace clipsynth {
namespace {

/// A loop being rendered: every note is written modulo the loop's length, so a tail that rings past
/// the end sounds at the start, exactly as it will when the player loops the file.
class Loop {
  public:
    Loop(double bpm, int beats)
        : beatFrames_(60.0 * kRate / bpm), length_(static_cast<size_t>(std::lround(beatFrames_ * beats))) {
        out_.left.assign(length_, 0.0);
        out_.right.assign(length_, 0.0);
    }
    size_t length() const { return length_; }
    /// Frame at which beat `beat` (counted from 0, fractions allowed) starts.
    size_t at(double beat) const { return static_cast<size_t>(std::lround(beat * beatFrames_)) % length_; }
    double beatSeconds() const { return beatFrames_ / kRate; }
    /// Adds a mono note at beat `beat`, placed in the stereo field by `pan` (-1 left .. 1 right).
    void add(double beat, const Mono& note, double gain, double pan = 0.0) {
        double l = gain * std::sqrt(0.5 * (1.0 - pan));
        double r = gain * std::sqrt(0.5 * (1.0 + pan));
        size_t start = at(beat);
        for (size_t i = 0; i < note.size(); ++i) {
            size_t idx = (start + i) % length_;
            out_.left[idx] += note[i] * l;
            out_.right[idx] += note[i] * r;
        }
    }
    Stereo& out() { return out_; }

  private:
    double beatFrames_;
    size_t length_;
    Stereo out_;
};

/// Runs `step` over the loop twice, keeping only the second pass: a filter or echo then starts the loop
/// in the state that the loop's own end leaves it in, so the seam carries no transient of its own.
template <typename Step>
void circular(Mono& m, Step step) {
    Mono source = m;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < m.size(); ++i) m[i] = step(source[i]);
    }
}

/// Feedback echo of `delayFrames` mixed in at `wet`, computed around the loop.
void echo(Mono& m, size_t delayFrames, double feedback, double wet, double toneHz) {
    Mono dry = m;
    Mono tail(m.size(), 0.0);
    Svf tone;
    size_t n = m.size();
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            double back = tail[(i + n - delayFrames % n) % n];
            tail[i] = tone.low(dry[i] + feedback * back, toneHz);
        }
    }
    for (size_t i = 0; i < n; ++i) m[i] = dry[i] + wet * tail[(i + n - delayFrames % n) % n];
}

/// Removes DC and limits the mix softly, around the loop, then sets the loop's peak.
void master(Stereo& s, double drive, double target) {
    for (Mono* m : {&s.left, &s.right}) {
        for (double& v : *m) v = soft(v * drive) / drive;
        Svf dc;
        circular(*m, [&](double x) { return dc.high(x, 20.0); });
    }
    double p = std::max(peak(s.left), peak(s.right));
    for (Mono* m : {&s.left, &s.right}) {
        for (double& v : *m) v *= target / p;
    }
}

// ---- Instruments: each returns one note with its whole tail. ----

/// Electric piano: a two-operator FM tone, bright at the strike and mellow as it decays.
Mono epiano(double hz, double seconds) {
    Mono out(static_cast<size_t>(frames(seconds + 0.6)));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double index = 1.4 * decay(t, 0.25) + 0.2;
        double v = std::sin(kTau * hz * t + index * std::sin(kTau * hz * t));
        double tine = 0.12 * std::sin(kTau * hz * 7.0 * t) * decay(t, 0.03);
        out[i] = (v + tine) * decay(t, 0.9) * gate(t, 0.003, seconds + 0.6, 0.5);
    }
    return out;
}

/// Warm pad: five detuned saws through a low-pass, slow to swell and slow to fade.
Mono pad(double hz, double seconds, double cutoff, double attack, uint64_t seed) {
    Mono out(static_cast<size_t>(frames(seconds + 1.0)));
    static constexpr std::array<double, 5> kDetune = {-0.011, -0.005, 0.0, 0.006, 0.012};
    std::array<Osc, 5> osc;
    Rng rng(seed);
    for (auto& o : osc) o = Osc(rng.uniform());
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (size_t k = 0; k < osc.size(); ++k) v += osc[k].saw(hz * (1.0 + kDetune[k]));
        v = filter.low(v / 5.0, cutoff * (1.0 + 0.15 * std::sin(kTau * 0.2 * t)), 0.8);
        out[i] = v * gate(t, attack, seconds + 1.0, 1.0);
    }
    return out;
}

/// Round sine bass with a touch of second harmonic so that it carries on phone speakers.
Mono softBass(double hz, double seconds) {
    Mono out(static_cast<size_t>(frames(seconds + 0.1)));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = std::sin(kTau * hz * t) + 0.25 * std::sin(kTau * 2 * hz * t);
        out[i] = v * gate(t, 0.01, seconds + 0.1, 0.12);
    }
    return out;
}

/// Saw bass with a filter that snaps open at each note: the engine of the level music.
Mono sawBass(double hz, double seconds) {
    Mono out(static_cast<size_t>(frames(seconds)));
    Osc a, b, sub;
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0.5 * a.saw(hz) + 0.5 * b.saw(hz * 1.004) + 0.6 * sub.sine(hz * 0.5);
        v = filter.low(v, 250.0 + 1400.0 * decay(t, 0.06), 1.3);
        out[i] = v * gate(t, 0.003, seconds, 0.02);
    }
    return out;
}

/// Plucked synth: a saw whose low-pass closes quickly, like a muted string.
Mono pluck(double hz, double seconds) {
    Mono out(static_cast<size_t>(frames(seconds + 0.2)));
    Osc a, b;
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0.6 * a.saw(hz) + 0.4 * b.square(hz * 1.003);
        v = filter.low(v, 500.0 + 4500.0 * decay(t, 0.05), 1.5);
        out[i] = v * decay(t, 0.18) * gate(t, 0.002, seconds + 0.2, 0.1);
    }
    return out;
}

/// Lead: a square with delayed vibrato, softened by a low-pass.
Mono lead(double hz, double seconds) {
    Mono out(static_cast<size_t>(frames(seconds + 0.15)));
    Osc osc, vib;
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double depth = 0.006 * rise(t - 0.15, 0.2);
        double v = osc.square(hz * (1.0 + depth * vib.sine(5.5)));
        v = filter.low(v, 2600.0, 0.9);
        out[i] = v * gate(t, 0.008, seconds + 0.15, 0.12) * (0.8 + 0.2 * decay(t, 0.2));
    }
    return out;
}

/// Glockenspiel-like bell for the menu's melody.
Mono chime(double hz, double seconds) {
    Mono out(static_cast<size_t>(frames(seconds + 1.2)));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = std::sin(kTau * hz * t + 0.8 * decay(t, 0.3) * std::sin(kTau * hz * 4.0 * t));
        out[i] = v * decay(t, 0.7) * gate(t, 0.004, seconds + 1.2, 0.4);
    }
    return out;
}

Mono kick(double punch) {
    Mono out(static_cast<size_t>(frames(0.4)));
    Osc osc;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double hz = 45.0 + 120.0 * decay(t, 0.035);
        out[i] = soft(punch * osc.sine(hz) * decay(t, 0.16)) * gate(t, 0.001, 0.4, 0.1);
    }
    return out;
}

Mono snare(uint64_t seed) {
    Mono out(static_cast<size_t>(frames(0.3)));
    Rng rng(seed);
    Svf band;
    Osc tone;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double noise = band.band(rng.bipolar(), 2200.0, 0.7) * decay(t, 0.07);
        double body = tone.sine(185.0 * (1.0 + 0.3 * decay(t, 0.01))) * decay(t, 0.05);
        out[i] = (1.6 * noise + 0.7 * body) * gate(t, 0.001, 0.3, 0.08);
    }
    return out;
}

Mono hat(double seconds, double tau, uint64_t seed) {
    Mono out(static_cast<size_t>(frames(seconds)));
    Rng rng(seed);
    Svf high, tame;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = tame.low(high.high(rng.bipolar(), 7000.0), 12000.0);
        out[i] = v * decay(t, tau) * gate(t, 0.0008, seconds, seconds * 0.3);
    }
    return out;
}

/// Soft shaker for the menu: a longer, gentler swish than a hat.
Mono shaker(uint64_t seed) {
    Mono out(static_cast<size_t>(frames(0.12)));
    Rng rng(seed);
    Svf band;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        out[i] = band.band(rng.bipolar(), 6000.0, 1.0) * gate(t, 0.02, 0.12, 0.09);
    }
    return out;
}

struct Chord {
    int bass;
    std::array<int, 4> tones;
};

}  // namespace

Stereo mainMenu() {
    // 12 bars of 4 beats at 90 bpm: 48 beats, exactly 32 s.
    Loop loop(90.0, 48);
    static constexpr std::array<Chord, 12> kBars = {{
        {36, {60, 64, 67, 71}},  // Cmaj7
        {45, {57, 60, 64, 67}},  // Am7
        {41, {57, 60, 64, 65}},  // Fmaj7
        {43, {55, 59, 62, 64}},  // G6
        {36, {60, 64, 67, 71}},  // Cmaj7
        {40, {55, 59, 62, 64}},  // Em7
        {41, {57, 60, 64, 65}},  // Fmaj7
        {43, {55, 60, 62, 67}},  // Gsus4
        {45, {57, 60, 64, 67}},  // Am7
        {41, {57, 60, 64, 65}},  // Fmaj7
        {38, {57, 60, 62, 65}},  // Dm7
        {43, {55, 59, 62, 65}},  // G7
    }};
    const double beat = loop.beatSeconds();
    static constexpr std::array<int, 8> kArpOrder = {0, 1, 2, 3, 4, 3, 2, 1};
    Mono arpBus(loop.length(), 0.0);
    Loop arps(90.0, 48);
    for (size_t bar = 0; bar < kBars.size(); ++bar) {
        const Chord& c = kBars[bar];
        double b0 = 4.0 * static_cast<double>(bar);
        for (size_t k = 0; k < c.tones.size(); ++k) {
            double pan = -0.6 + 0.4 * static_cast<double>(k);
            loop.add(b0, pad(noteHz(c.tones[k]), 4 * beat, 1400.0, 0.6, bar * 7 + k), 0.16, pan);
        }
        loop.add(b0, softBass(noteHz(c.bass), 2.8 * beat), 0.42);
        loop.add(b0 + 3.0, softBass(noteHz(c.bass + 7), 0.9 * beat), 0.3);
        for (int e = 0; e < 8; ++e) {
            int idx = kArpOrder[static_cast<size_t>(e)];
            int note = idx == 4 ? c.tones[0] + 12 : c.tones[static_cast<size_t>(idx)];
            double accent = e % 2 == 0 ? 1.0 : 0.75;
            arps.add(b0 + 0.5 * e, epiano(noteHz(note + 12), 0.45 * beat), 0.2 * accent,
                     e % 2 == 0 ? -0.25 : 0.25);
        }
        loop.add(b0, kick(1.2), 0.35);
        loop.add(b0 + 2.0, kick(1.0), 0.25);
        for (int e = 0; e < 4; ++e) loop.add(b0 + e + 0.5, shaker(500 + bar * 4 + e), 0.06, 0.4);
    }
    // The arpeggio's dotted-eighth echo bounces between the speakers.
    Stereo& arpOut = arps.out();
    echo(arpOut.left, static_cast<size_t>(std::lround(0.75 * beat * kRate)), 0.35, 0.45, 3000.0);
    echo(arpOut.right, static_cast<size_t>(std::lround(1.5 * beat * kRate)), 0.35, 0.35, 3000.0);
    struct Note {
        double beat;
        int midi;
        double beats;
    };
    static constexpr Note kMelody[] = {
        {16, 76, 1.5}, {17.5, 74, 0.5}, {18, 72, 2}, {20, 71, 1.5}, {21.5, 72, 0.5}, {22, 74, 2},
        {24, 76, 1},   {25, 77, 1},     {26, 76, 1}, {27, 72, 1},   {28, 74, 3},     {31, 71, 1},
        {32, 72, 1.5}, {33.5, 76, 0.5}, {34, 79, 2}, {36, 77, 1.5}, {37.5, 76, 0.5}, {38, 72, 2},
        {40, 74, 1},   {41, 72, 1},     {42, 69, 2}, {44, 71, 2},   {46, 74, 2},
    };
    for (const Note& n : kMelody) loop.add(n.beat, chime(noteHz(n.midi + 12), n.beats * beat), 0.2, 0.15);
    Stereo out = loop.out();
    for (size_t i = 0; i < out.left.size(); ++i) {
        out.left[i] += arpOut.left[i];
        out.right[i] += arpOut.right[i];
    }
    master(out, 1.2, 0.8);
    return out;
}

Stereo map1Bg() {
    // 16 bars of 4 beats at 128 bpm: 64 beats, exactly 30 s.
    Loop drums(128.0, 64), music(128.0, 64), padBus(128.0, 64);
    const double beat = drums.beatSeconds();
    static constexpr std::array<Chord, 4> kChords = {{
        {45, {69, 72, 76, 81}},  // Am
        {41, {69, 72, 77, 81}},  // F
        {48, {67, 72, 76, 79}},  // C
        {43, {67, 71, 74, 79}},  // G
    }};
    static constexpr std::array<double, 4> kHatLevel = {0.5, 0.25, 0.8, 0.25};
    static constexpr std::array<int, 16> kPluckOrder = {0, 1, 2, 1, 0, 1, 3, 1, 0, 2, 1, 2, 3, 2, 1, 2};
    for (int bar = 0; bar < 16; ++bar) {
        const Chord& c = kChords[static_cast<size_t>((bar / 2) % 4)];
        double b0 = 4.0 * bar;
        for (int b = 0; b < 4; ++b) {
            drums.add(b0 + b, kick(2.0), 0.7);
            if (b % 2 == 1) drums.add(b0 + b, snare(900 + bar * 4 + b), 0.45);
            for (int s = 0; s < 4; ++s) {
                drums.add(b0 + b + 0.25 * s, hat(0.06, 0.018, 1000 + bar * 16 + b * 4 + s),
                          0.16 * kHatLevel[static_cast<size_t>(s)], 0.3);
            }
        }
        if (bar % 4 == 3) drums.add(b0 + 3.5, hat(0.3, 0.12, 3000 + bar), 0.16, -0.3);
        if (bar == 15) {
            for (int s = 0; s < 4; ++s) drums.add(b0 + 3.0 + 0.25 * s, snare(4000 + s), 0.2 + 0.08 * s);
        }
        for (int e = 0; e < 8; ++e) {
            int note = c.bass + (e % 2 == 1 ? 12 : 0);
            music.add(b0 + 0.5 * e, sawBass(noteHz(note), 0.45 * beat), 0.32);
        }
        for (int s = 0; s < 16; ++s) {
            int note = c.tones[static_cast<size_t>(kPluckOrder[static_cast<size_t>(s)])];
            music.add(b0 + 0.25 * s, pluck(noteHz(note), 0.22 * beat), 0.11, s % 2 == 0 ? -0.35 : 0.35);
        }
        if (bar % 2 == 0) {
            for (size_t k = 0; k < 3; ++k) {
                padBus.add(b0, pad(noteHz(c.tones[k] - 12), 7.5 * beat, 1800.0, 0.05, 100 + bar * 3 + k), 0.1,
                           -0.5 + 0.5 * static_cast<double>(k));
            }
        }
    }
    // The pad ducks under every kick: the pumping that drives the groove.
    Stereo& pads = padBus.out();
    for (size_t i = 0; i < pads.left.size(); ++i) {
        double sinceKick = std::fmod(static_cast<double>(i) / kRate, beat);
        double duck =
            1.0 - 0.7 * decay(sinceKick, 0.09) * rise(sinceKick, 0.004) - 0.7 * decay(sinceKick + beat, 0.09);
        pads.left[i] *= duck;
        pads.right[i] *= duck;
    }
    struct Note {
        double beat;
        int midi;
        double beats;
    };
    // The lead enters for the second half of the loop.
    static constexpr Note kLead[] = {
        {32, 76, 1},     {33, 74, 0.5}, {33.5, 72, 0.5}, {34, 74, 1},   {35, 76, 1},     {36, 76, 1.5},
        {37.5, 79, 0.5}, {38, 76, 2},   {40, 77, 1},     {41, 76, 0.5}, {41.5, 74, 0.5}, {42, 72, 1},
        {43, 74, 1},     {44, 72, 1.5}, {45.5, 69, 0.5}, {46, 69, 2},   {48, 72, 1},     {49, 74, 0.5},
        {49.5, 76, 0.5}, {50, 79, 1},   {51, 76, 1},     {52, 74, 1.5}, {53.5, 72, 0.5}, {54, 76, 2},
        {56, 74, 1},     {57, 76, 0.5}, {57.5, 79, 0.5}, {58, 81, 1},   {59, 79, 1},     {60, 79, 1.5},
        {61.5, 74, 0.5}, {62, 71, 2},
    };
    Loop leads(128.0, 64);
    for (const Note& n : kLead) leads.add(n.beat, lead(noteHz(n.midi), n.beats * beat * 0.9), 0.13);
    Stereo& leadOut = leads.out();
    echo(leadOut.left, static_cast<size_t>(std::lround(0.75 * beat * kRate)), 0.3, 0.3, 2500.0);
    echo(leadOut.right, static_cast<size_t>(std::lround(0.75 * beat * kRate)), 0.3, 0.3, 2500.0);
    Stereo out = drums.out();
    for (const Stereo* bus : {&music.out(), &pads, &leadOut}) {
        for (size_t i = 0; i < out.left.size(); ++i) {
            out.left[i] += bus->left[i];
            out.right[i] += bus->right[i];
        }
    }
    master(out, 1.6, 0.82);
    return out;
}

}  // namespace clipsynth
