// The ad network's events arrive inside the engine's frame, never during the call that caused them.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesSystem.h"

using namespace engine;

TEST(ServicesSystemTest, VideoEventsArriveBetweenFramesInOrder) {
    AdSettings settings;
    settings.applicationKey = "0123abcd";
    settings.fillProbability = 1;
    settings.videoSeconds = 0.5f;
    AdSdk sdk(settings);
    Services::use(&sdk);
    Engine engine;
    engine.addSystem<ServicesSystem>();
    ASSERT_TRUE(sdk.init(settings.applicationKey));
    std::vector<std::string> seen;
    sdk.subscribeOpened([&] { seen.push_back("opened"); });
    sdk.subscribeRewarded([&](const AdPlacement&) { seen.push_back("rewarded"); });
    sdk.subscribeClosed([&] { seen.push_back("closed"); });
    // One step comes before the availability check, so the video is offered only after a frame has
    // run.
    engine.step(1 / 60.0);
    ASSERT_TRUE(sdk.isRewardedVideoAvailable());
    sdk.showRewardedVideo();
    // Showing the video must not call a subscriber directly; "opened" waits for the next step.
    EXPECT_TRUE(seen.empty());
    engine.step(1 / 60.0);
    EXPECT_EQ(seen, (std::vector<std::string>{"opened"}));
    engine.time().timeScale = 0;  // the video runs on real time
    // Forty frames last about 0.67 s, enough for the 0.5 s video, although scaled game time stands
    // still.
    for (int i = 0; i < 40; ++i) engine.step(1 / 60.0);
    EXPECT_EQ(seen, (std::vector<std::string>{"opened", "rewarded", "closed"}));
    // The registered pointer refers to a local object, so it is cleared before sdk goes out of
    // scope.
    Services::use(static_cast<AdSdk*>(nullptr));
}
