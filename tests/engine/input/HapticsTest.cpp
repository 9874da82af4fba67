// Haptics: requests reach the backend inside what a device may be asked, going to the background stops a
// rumble under way, and SDL's backend on a machine with no device is a quiet no-op.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Haptics.h"
#include "engine/input/SdlHaptics.h"

using namespace engine;

namespace {

struct Rumble {
    float strength, seconds;
};

class RecordingHaptics final : public HapticsBackend {
  public:
    explicit RecordingHaptics(std::vector<Rumble>& rumbles, int& stops) : rumbles_(rumbles), stops_(stops) {}
    const char* name() const override { return "recording"; }
    void rumble(float strength, float seconds) override { rumbles_.push_back({strength, seconds}); }
    void stop() override { ++stops_; }

  private:
    std::vector<Rumble>& rumbles_;
    int& stops_;
};

}  // namespace

TEST(Haptics, NoneUntilInstalled) {
    Engine engine;
    EXPECT_EQ(Haptics::in(engine), nullptr);
    std::vector<Rumble> rumbles;
    int stops = 0;
    Haptics& installed = engine.addSystem<Haptics>(std::make_unique<RecordingHaptics>(rumbles, stops));
    EXPECT_EQ(Haptics::in(engine), &installed);
    EXPECT_STREQ(installed.backend().name(), "recording");
}

TEST(Haptics, RequestsAreKeptInsideWhatADeviceMayBeAsked) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float strength, seconds;
        bool reaches;
        float gotStrength, gotSeconds;
    };
    const Case cases[] = {
        {0.4f, 0.1f, true, 0.4f, 0.1f},
        {3.0f, 0.1f, true, 1.0f, 0.1f},                        // too strong: full strength
        {0.5f, 60.0f, true, 0.5f, Haptics::kLongestRumble},    // too long: the longest
        {inf, inf, true, 1.0f, Haptics::kLongestRumble},
        {0.0f, 0.1f, false, 0, 0},
        {-1.0f, 0.1f, false, 0, 0},
        {0.5f, 0.0f, false, 0, 0},
        {nan, 0.1f, false, 0, 0},
        {0.5f, nan, false, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<Rumble> rumbles;
        int stops = 0;
        Haptics haptics(std::make_unique<RecordingHaptics>(rumbles, stops));
        haptics.rumble(c.strength, c.seconds);
        SCOPED_TRACE(testing::Message() << "strength " << c.strength << ", seconds " << c.seconds);
        ASSERT_EQ(rumbles.size(), c.reaches ? 1u : 0u);
        if (!c.reaches) continue;
        EXPECT_FLOAT_EQ(rumbles[0].strength, c.gotStrength);
        EXPECT_FLOAT_EQ(rumbles[0].seconds, c.gotSeconds);
    }
}

TEST(Haptics, GoingToTheBackgroundStopsARumble) {
    Engine engine;
    std::vector<Rumble> rumbles;
    int stops = 0;
    engine.addSystem<Haptics>(std::make_unique<RecordingHaptics>(rumbles, stops));
    Haptics::in(engine)->rumble(1, 0.5f);
    engine.setApplicationPaused(true);
    EXPECT_EQ(stops, 1);
    engine.setApplicationPaused(false);
    EXPECT_EQ(stops, 1);
}

TEST(Haptics, SdlWithoutADeviceDoesNothing) {
    // The test machines have no controller and no vibrator: every call must simply do nothing.
    SdlHaptics sdl;
    sdl.rumble(1, 0.2f);
    sdl.rumble(0.5f, 0.1f);
    sdl.stop();
    EXPECT_STREQ(sdl.name(), "SDL");
}
