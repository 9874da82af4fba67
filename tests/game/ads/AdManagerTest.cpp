// The ad manager: one instance across scene reloads, one reward per video, muting while a video plays,
// and nothing granted for a closed or missing video.
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "game/ads/AdManager.h"
#include "game/flow/LevelFixture.h"

using fixture::Json;
using game::AdManager;
using game::GameConstant;
using Placement = game::AdManager::REWARD_AD_PLACEMENT;
using Reward = game::AdManager::REWARD_TYPE;

namespace {

// Tests drive two clocks through this fixture: load() installs an ad network and starts a scene,
// then step() moves the network and the world on together. A test that brings its own network
// passes that same object to both, and puts `ads` back at the end.
class AdManagerTest : public fixture::LevelFixture {
  protected:
    AdManagerTest() {
        // The templates and the scene naming them are written here, before load() calls play().
        writeTemplate("t/Start", fixture::straight("Start"));
        writeTemplate("t/Deco", {{"name", "Deco"}});
        writeScene({{"world1Templates", {"t/Start", "t/Start", "t/Start"}},
                    {"world1BackgroundTemplates", {"t/Deco"}}});
    }

    /// Loads the scene with this network installed and runs its first frame (the manager starts).
    AdManager& load(engine::AdSdk& sdk) {
        // Comes before play(), so the manager finds this network when it starts.
        engine::Services::use(&sdk);
        play(1);
        step(sdk);
        return manager();
    }
    // Looked up afresh on each call, so after a reload it returns whichever manager the world
    // holds now. The results aren't checked for null: a scene must be loaded first.
    AdManager& manager() const { return *world->findWithTag("AdManager")->get<AdManager>(); }
    float volume() const { return engine::Audio::in(*world).volume(); }
    /// One frame with `sdk` delivering its events first.
    void step(engine::AdSdk& sdk, float seconds = 1 / 60.0f) {
        // Events reach the manager before the world's frame, so that frame already sees their
        // effects. With `ads`, a single step is enough for a requested video to finish and pay.
        sdk.advance(seconds);
        sdk.deliverEvents();
        world->step(seconds);
    }
};

TEST_F(AdManagerTest, OneManagerSurvivesReloadsAndServesRequestsAfterThem) {
    engine::LogCapture log;
    AdManager& first = load(ads);
    for (int reload = 0; reload < 3; ++reload) {
        controller()->restart();
        step(ads);
        // The count shows that a reload leaves no second manager behind, and the address below
        // that the survivor is the first one, not a replacement.
        ASSERT_EQ(world->findAllWithTag("AdManager").size(), 1u);
        EXPECT_EQ(&manager(), &first);
    }
    EXPECT_EQ(log.count("ads: initialised"), 1);
    EXPECT_EQ(log.count("already initialised"), 0);
    manager().ShowRewardAd(Placement::GACHA, Reward::TICKET);
    step(ads);
    EXPECT_EQ(GameConstant::getTotalTicket(), 1);
}

TEST_F(AdManagerTest, AVideoGrantsOneRewardAndAStrayRewardEventNone) {
    AdManager& m = load(ads);
    m.RewardedVideoAdRewardedEvent({});
    EXPECT_EQ(GameConstant::getTotalTicket(), 0) << "nothing pending";
    m.ShowRewardAd(Placement::GACHA, Reward::TICKET);
    step(ads);
    EXPECT_EQ(GameConstant::getTotalTicket(), 1);
    // Paying out clears the pending type, and that is what makes the repeated event below worth
    // nothing.
    EXPECT_EQ(m.rewardType, Reward::NULL_);
    m.RewardedVideoAdRewardedEvent({});
    EXPECT_EQ(GameConstant::getTotalTicket(), 1) << "a second rewarded event for the same video";
    // A DOLLAR request changes neither balance. The volume of 1 at the end shows that the sound
    // came back after the videos.
    m.ShowRewardAd(Placement::GACHA, Reward::DOLLAR);
    step(ads);
    EXPECT_EQ(GameConstant::getTotalTicket(), 1);
    EXPECT_EQ(GameConstant::getTotalMoney(), 0);
    EXPECT_FLOAT_EQ(volume(), 1.0f);
}

TEST_F(AdManagerTest, TheGameIsSilentWhileAVideoPlaysAndAnEarlyCloseGrantsNothing) {
    // The third setting is the video's length: 10 s keeps it playing through the steps below,
    // whereas `ads` would be done within one.
    engine::AdSdk slow(engine::AdSettings{"0123abcd", 1.0f, 10.0f, 1});
    AdManager& m = load(slow);
    m.ShowRewardAd(Placement::GACHA, Reward::TICKET);
    step(slow);
    EXPECT_FLOAT_EQ(volume(), 0.0f);
    world->setApplicationPaused(true);
    float left = slow.secondsLeft();
    // A full second is offered to the paused network; had the pause not reached it, secondsLeft()
    // would fall by 1.
    step(slow, 1.0f);
    EXPECT_FLOAT_EQ(slow.secondsLeft(), left) << "the pause reaches the network";
    world->setApplicationPaused(false);
    slow.closeVideo();
    // The close is an event like the others, so the manager restores the volume once this step
    // delivers it.
    step(slow);
    EXPECT_FLOAT_EQ(volume(), 1.0f);
    EXPECT_EQ(GameConstant::getTotalTicket(), 0);
    EXPECT_EQ(m.rewardType, Reward::TICKET) << "stays armed until the next request";
    // `slow` is a local and dies before the fixture's world, so the services must point at `ads`
    // again by then.
    engine::Services::use(&ads);
}

TEST_F(AdManagerTest, WithNoVideoNothingIsShownAndTheMissIsLogged) {
    engine::AdSdk empty(engine::AdSettings{"0123abcd", 0.0f, 0.0f, 1});
    AdManager& m = load(empty);
    // Opened after the load, so the message found below comes from the request and not from
    // startup.
    engine::LogCapture log;
    m.ShowRewardAd(Placement::LOSE, Reward::SKIPLEVEL);
    step(empty);
    EXPECT_TRUE(log.contains("reward ad is not loaded"));
    EXPECT_FALSE(empty.isShowing());
    // Still level 1: the SKIPLEVEL reward was not granted.
    EXPECT_EQ(GameConstant::getCurrentLevel(), 1);
    engine::Services::use(&ads);
}

}  // namespace
