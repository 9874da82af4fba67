// The last stage of the output: the whole mix turned down by a fixed headroom, then held under a ceiling by
// a peak limiter, so that no number of clips sounding together ever reaches full scale.
//
// The limiter looks at no future samples (it adds no latency): its gain drops at once to what the loudest
// channel of the current frame needs, holds a moment, then recovers smoothly. A mix whose peaks stay under
// the ceiling after the headroom passes through it unchanged but for the headroom gain.
#pragma once

#include <cstddef>

namespace engine {

struct MasterBusDef {
    /// Linear gain of the whole mix before the limiter: room for effects stacked over the music without
    /// the limiter working on every shot. 0.8 is about -1.9 dB.
    float headroom = 0.8f;
    /// Highest output peak, linear with full scale at 1. 0.89 is about -1 dBFS, which also leaves room for
    /// a device's own resampling, which can overshoot the samples it is given.
    float ceiling = 0.89f;
    /// Seconds the gain stays down after a peak before it recovers: long enough to span a half-cycle of a
    /// 50 Hz tone, so that the gain does not ripple with the waveform of a loud bass.
    float holdSeconds = 0.02f;
    /// Seconds for the remaining gain reduction to shrink to 1/e once the hold is over.
    float releaseSeconds = 0.15f;
};

class MasterBus {
  public:
    /// A bus for interleaved frames of `channels` samples at `sampleRate` frames per second.
    MasterBus(int sampleRate, int channels, MasterBusDef def = {});

    /// Processes `frames` interleaved frames of float samples in place. Runs on the audio thread; touches
    /// nothing but this object.
    void process(float* samples, size_t frames);
    /// The limiter's current gain, 1 when it is not limiting (the headroom not included).
    float limiterGain() const;
    const MasterBusDef& def() const { return def_; }
    /// Samples per frame.
    int channels() const { return channels_; }

  private:
    MasterBusDef def_;
    int channels_;
    size_t holdFrames_;
    /// Per-frame factor by which the envelope decays after the hold.
    float release_;
    /// The peak the limiter follows, after the headroom.
    float envelope_ = 0;
    size_t held_ = 0;
};

}  // namespace engine
