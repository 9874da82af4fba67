#include "engine/audio/MasterBus.h"

#include <algorithm>
#include <cmath>

namespace engine {

MasterBus::MasterBus(int sampleRate, int channels, MasterBusDef def)
    : def_(def),
      channels_(std::max(channels, 1)),
      holdFrames_(static_cast<size_t>(std::max(0.0f, def.holdSeconds) * static_cast<float>(sampleRate))),
      release_(def.releaseSeconds > 0
                   ? std::exp(-1.0f / (def.releaseSeconds * static_cast<float>(std::max(sampleRate, 1))))
                   : 0.0f) {}

float MasterBus::limiterGain() const { return envelope_ > def_.ceiling ? def_.ceiling / envelope_ : 1.0f; }

void MasterBus::process(float* samples, size_t frames) {
    const size_t channels = static_cast<size_t>(channels_);
    for (size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * channels;
        float peak = 0;
        for (size_t c = 0; c < channels; ++c) {
            frame[c] *= def_.headroom;
            peak = std::max(peak, std::fabs(frame[c]));
        }
        // One gain for all channels, so that limiting never moves a sound across the stereo field.
        if (peak >= envelope_) {
            envelope_ = peak;
            held_ = holdFrames_;
        } else if (held_ > 0) {
            --held_;
        } else {
            envelope_ = std::max(peak, envelope_ * release_);
        }
        if (envelope_ <= def_.ceiling) continue;
        const float gain = def_.ceiling / envelope_;
        // The clamp only takes off the rounding of the division, for the sample that set the envelope.
        for (size_t c = 0; c < channels; ++c)
            frame[c] = std::clamp(frame[c] * gain, -def_.ceiling, def_.ceiling);
    }
}

}  // namespace engine
