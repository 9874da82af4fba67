// The master bus on mixes of known peaks: what stays under the ceiling after the headroom is only turned
// down, what would pass it is held under it, and the gain comes back once a peak is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/MasterBus.h"

using engine::MasterBus;
using engine::MasterBusDef;

namespace {

constexpr int kRate = 44100;

/// Stereo frames of a `hz` sine of peak `amplitude` on the left and `rightRatio` times it on the right.
std::vector<float> tone(float amplitude, double seconds, double hz = 440, float rightRatio = 1) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate) * 2);
    for (size_t f = 0; f < out.size() / 2; ++f) {
        float s = amplitude *
                  static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(f) / kRate));
        out[2 * f] = s;
        out[2 * f + 1] = s * rightRatio;
    }
    return out;
}

float peakOf(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

}  // namespace

TEST(MasterBus, PeaksUnderTheCeilingAreOnlyTurnedDownAndThoseOverItAreHeldUnderIt) {
    const MasterBusDef def;
    struct Case {
        float inputPeak;
        bool limited;
    };
    const Case cases[] = {
        {0.05f, false},  // a quiet passage
        {0.6f, false},   // the music alone at its group's volume
        {1.0f, false},   // a full-scale mix: the headroom alone keeps it under the ceiling
        {1.1f, false},   // just under where the limiter starts (ceiling / headroom = 1.1125)
        {1.2f, true},
        {1.52f, true},  // slow motion's whoosh and a pistol shot over the loudest bar of the music
        {4.0f, true},   // every effect channel at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input peak " << c.inputPeak);
        const std::vector<float> in = tone(c.inputPeak, 0.5);
        std::vector<float> out = in;
        MasterBus bus(kRate, 2);
        bus.process(out.data(), out.size() / 2);

        EXPECT_LE(peakOf(out), def.ceiling);
        if (!c.limited) {
            for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], in[i] * def.headroom) << "sample " << i;
            EXPECT_EQ(bus.limiterGain(), 1.0f);
        } else {
            // Held just under the ceiling once the first peak has set the gain, not squashed far below it.
            EXPECT_GT(peakOf(out, out.size() / 2), 0.97f * def.ceiling);
            EXPECT_NEAR(bus.limiterGain(), def.ceiling / (c.inputPeak * def.headroom), 0.01f);
        }
    }
}

TEST(MasterBus, AShotOverTheMusicIsHeldUnderTheCeilingAndTheMusicComesBackUnchanged) {
    const MasterBusDef def;
    // Music at 0.5 on both sides; a 60 ms shot that takes the left to 1.52 and the right to 1.14.
    const double musicSeconds = 1.5, shotAt = 0.5, shotSeconds = 0.06;
    std::vector<float> in = tone(0.5f, musicSeconds, 110);
    const std::vector<float> shot = tone(1.02f, shotSeconds, 700, 0.62f);
    const size_t shotBegin = static_cast<size_t>(shotAt * kRate) * 2;
    for (size_t i = 0; i < shot.size(); ++i) in[shotBegin + i] += shot[i];
    ASSERT_NEAR(peakOf(in), 1.52f, 0.01f);

    std::vector<float> out = in;
    MasterBus bus(kRate, 2);
    // In device-sized buffers, as the audio thread hands them over.
    for (size_t f = 0; f < out.size() / 2; f += 1024)
        bus.process(out.data() + 2 * f, std::min<size_t>(1024, out.size() / 2 - f));

    EXPECT_LE(peakOf(out), def.ceiling);
    // Before the shot, and from shortly after it (hold plus release), the music is only turned down.
    const size_t backAt = shotBegin + shot.size() + static_cast<size_t>(0.15 * kRate) * 2;
    for (size_t i = 0; i < out.size(); ++i) {
        if (i >= shotBegin && i < backAt) continue;
        ASSERT_EQ(out[i], in[i] * def.headroom) << "sample " << i;
    }
    // One gain for both sides while limiting: the right keeps its share of the left.
    for (size_t f = shotBegin / 2; f < (shotBegin + shot.size()) / 2; ++f) {
        if (std::fabs(in[2 * f]) < 0.1f) continue;
        ASSERT_NEAR(out[2 * f + 1] / out[2 * f], in[2 * f + 1] / in[2 * f], 1e-4f) << "frame " << f;
    }
}
