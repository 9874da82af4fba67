// Measures every synthesized clip: its length suits its occasion, it never reaches full scale, it carries
// no DC offset, one-shots start and end on silence, and the music loops without a jump at the seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/audio/AudioClip.h"

namespace {

struct Expected {
    const char* path;
    double minSeconds, maxSeconds;
    int channels;
    bool loops;
};

const Expected kClips[] = {
    // Button presses and gacha ticks come in quick runs: they must be over before the next one.
    {"Sounds/metalClick", 0.05, 0.25, 1, false},
    {"Sounds/spinSound", 0.03, 0.12, 1, false},
    // A shot may repeat every half second of game time.
    {"Sounds/pistol_shoot", 0.2, 0.8, 1, false},
    {"Sounds/lazer_shoot", 0.15, 0.6, 1, false},
    {"Sounds/gun_reload", 0.5, 1.5, 1, false},
    {"Sounds/slow_time", 0.6, 1.6, 1, false},
    {"Sounds/normal_time", 0.5, 1.5, 1, false},
    {"Sounds/reward", 0.8, 2.5, 1, false},
    {"Music/MainMenu", 20, 40, 2, true},
    {"Music/Map1Bg", 20, 40, 2, true},
    {"Voices/test_voice", 0.5, 2, 1, false},
    {"Voices/test_reply", 0.3, 2, 1, false},
    {"Voices/en/test_voice", 0.5, 2, 1, false},
};

std::shared_ptr<engine::AudioClip> load(const std::string& path) {
    std::ifstream in(SLOWSHOT_GENERATED_CONTENT_DIR "/SoundManager/" + path + ".wav", std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string error;
    auto clip = engine::AudioClip::fromWav(bytes.str(), path, error);
    EXPECT_TRUE(clip) << path << ": " << error;
    return clip;
}

/// One channel of a clip as values in -1..1.
std::vector<double> channel(const engine::AudioClip& clip, int c) {
    std::vector<double> out(clip.frameCount());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = clip.samples()[i * static_cast<size_t>(clip.channels()) + static_cast<size_t>(c)] / 32768.0;
    return out;
}

TEST(Clips, EveryClipIsWellFormedForItsUse) {
    for (const Expected& e : kClips) {
        SCOPED_TRACE(e.path);
        auto clip = load(e.path);
        ASSERT_TRUE(clip) << "missing from " SLOWSHOT_GENERATED_CONTENT_DIR "/SoundManager";
        EXPECT_EQ(clip->sampleRate(), 44100);
        EXPECT_EQ(clip->channels(), e.channels);
        EXPECT_GE(clip->length(), e.minSeconds);
        EXPECT_LE(clip->length(), e.maxSeconds);
        for (int c = 0; c < clip->channels(); ++c) {
            const std::vector<double> x = channel(*clip, c);
            double peak = 0, sum = 0;
            for (double v : x) {
                peak = std::max(peak, std::abs(v));
                sum += v;
            }
            // Headroom of 0.5 dB at least; and loud enough to be heard over the others.
            EXPECT_LT(peak, 0.95);
            EXPECT_GT(peak, 0.3);
            EXPECT_LT(std::abs(sum / static_cast<double>(x.size())), 0.001) << "DC offset";
            if (!e.loops) {
                // A step from or to silence at either end would click.
                EXPECT_LT(std::abs(x.front()), 0.01);
                EXPECT_LT(std::abs(x.back()), 0.01);
            }
        }
    }
}

TEST(Clips, MusicLoopsWithoutAJumpAtTheSeam) {
    for (const char* path : {"Music/MainMenu", "Music/Map1Bg"}) {
        SCOPED_TRACE(path);
        auto clip = load(path);
        ASSERT_TRUE(clip);
        for (int c = 0; c < clip->channels(); ++c) {
            const std::vector<double> x = channel(*clip, c);
            std::vector<double> steps(x.size() - 1);
            for (size_t i = 0; i + 1 < x.size(); ++i) steps[i] = std::abs(x[i + 1] - x[i]);
            std::sort(steps.begin(), steps.end());
            const double typical = steps[steps.size() * 999 / 1000];
            // From the last frame to the first the waveform must move no more than it does anywhere else,
            // and the level on both sides of the seam must match (no fade, no gap).
            EXPECT_LE(std::abs(x.front() - x.back()), typical);
            auto rms = [&](size_t from, size_t count) {
                double s = 0;
                for (size_t i = from; i < from + count; ++i) s += x[i] * x[i];
                return std::sqrt(s / static_cast<double>(count));
            };
            const size_t window = 4410;  // 0.1 s
            const double head = rms(0, window), tail = rms(x.size() - window, window);
            EXPECT_GT(std::min(head, tail), 0.03) << "the loop must not fade out or in at the seam";
        }
    }
}

}  // namespace
