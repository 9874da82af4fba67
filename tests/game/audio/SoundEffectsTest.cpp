// Sound effects: background loads, the duplicate and total limits, clean-up, the switch in the progress
// store, the automatic pause in deep slow motion, stopping, and delayed effects.
#include "SoundManagerFixture.h"
#include "game/progress/GameConstant.h"

namespace game::test {
namespace {

using engine::AudioSource;

/// Every effect the game requests, each at least 0.07 s long.
const char* const kEffects[] = {"metalClick", "pistol_shoot", "gun_reload", "lazer_shoot",
                                "slow_time",  "normal_time",  "spinSound",  "reward"};

// A request only queues the load. The source is created and configured in a later step, so the
// list of live effects is still empty when the call returns.
TEST_F(SoundManagerTest, AnEffectLoadsInTheBackgroundThenPlaysConfiguredForItsChannel) {
    SoundManager::PlaySound("pistol_shoot", true);
    EXPECT_TRUE(manager().sounds().empty()) << "pending until its clip has loaded";
    frames(1);
    ASSERT_EQ(manager().sounds().size(), 1u);
    AudioSource* shot = source("Sound: pistol_shoot");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->isPlaying());
    EXPECT_EQ(shot->clip(), clip("Sounds/pistol_shoot"));
    EXPECT_EQ(shot->priority(), 128);
    EXPECT_FALSE(shot->loop());
    // The channel volume is 1 here, so this is the bare 0.9 factor applied to effects.
    EXPECT_FLOAT_EQ(shot->volume(), 0.9f);
    EXPECT_FALSE(shot->ignoreListenerPause());

    // Gone in the frame in which its playback reaches the end.
    const int length = static_cast<int>(shot->clip()->length() / kFrame);
    // The cast above rounds down. A clip 20.4 frames long gives 20, so its source must still exist
    // after 19 more frames and be gone after 21.
    frames(length - 1);
    EXPECT_TRUE(source("Sound: pistol_shoot"));
    frames(2);
    EXPECT_FALSE(source("Sound: pistol_shoot"));
    EXPECT_TRUE(manager().sounds().empty());
}

// The limit is tested against live copies when the request is made: nine refuse the next one. The
// refusal is logged inside the call, before any step.
TEST_F(SoundManagerTest, NineLiveCopiesRefuseATenthUntilOneIsCleanedUp) {
    for (int i = 0; i < 9; ++i) SoundManager::PlaySound("metalClick", true);
    frames(1);
    ASSERT_EQ(sources("Sound: metalClick").size(), 9u);
    SoundManager::PlaySound("metalClick", true);
    EXPECT_EQ(log.count("Too much duplicates for sound: metalClick"), 1);
    frames(1);
    EXPECT_EQ(sources("Sound: metalClick").size(), 9u);

    sources("Sound: metalClick").front()->stop();
    frames(1);  // clean-up removes the stopped copy
    SoundManager::PlaySound("metalClick", true);
    frames(1);
    EXPECT_EQ(sources("Sound: metalClick").size(), 9u);
    // Still one, from the refusal above. The request made after the clean-up was accepted without
    // a further warning.
    EXPECT_EQ(log.count("Too much duplicates"), 1);
}

TEST_F(SoundManagerTest, SeventeenLiveEffectsRefuseAnEighteenthAndSixteenAcceptASeventeenth) {
    // Going round the eight names gives two copies of each, far from the limit of nine copies, so
    // only the total can refuse a request.
    for (int i = 0; i < 16; ++i) SoundManager::PlaySound(kEffects[i % 8], true);
    frames(1);
    ASSERT_EQ(manager().sounds().size(), 16u);
    SoundManager::PlaySound("reward", true);
    frames(1);
    ASSERT_EQ(manager().sounds().size(), 17u);
    // Seventeen effects are live at this point, and that count is what refuses. With sixteen the
    // request above still went through.
    SoundManager::PlaySound("gun_reload", true);
    EXPECT_EQ(log.count("Too much sounds"), 1);
    frames(1);
    EXPECT_EQ(manager().sounds().size(), 17u);
}

TEST_F(SoundManagerTest, ARequestOverBothLimitsLogsOnlyTheDuplicates) {
    // 9 + 8 = 17 live effects, nine of them the same, so the next request for that one breaks both
    // limits. The duplicate test comes first and ends the request, which leaves the total
    // unreported.
    for (int i = 0; i < 9; ++i) SoundManager::PlaySound("reward", true);
    for (int i = 0; i < 8; ++i) SoundManager::PlaySound("gun_reload", true);
    frames(1);
    ASSERT_EQ(manager().sounds().size(), 17u);
    SoundManager::PlaySound("reward", true);
    EXPECT_EQ(log.count("Too much duplicates for sound: reward"), 1);
    EXPECT_EQ(log.count("Too much sounds"), 0);
}

// Both limits look at live sources and not at pending loads. A burst within one frame can
// therefore exceed them, here with 10 copies against 9 and 20 effects against 17.
TEST_F(SoundManagerTest, LoadingEffectsCountForNeitherLimit) {
    for (int i = 0; i < 10; ++i) SoundManager::PlaySound("metalClick", true);
    // The index starts at 1 and wraps after seven, which skips metalClick and keeps its copies at
    // ten.
    for (int i = 0; i < 10; ++i) SoundManager::PlaySound(kEffects[1 + i % 7], true);
    EXPECT_FALSE(log.contains("Too much"));
    frames(1);
    EXPECT_EQ(sources("Sound: metalClick").size(), 10u);
    EXPECT_EQ(manager().sounds().size(), 20u);
}

TEST_F(SoundManagerTest, AMissingClipLogsAndLeavesASilentSourceForOneFrame) {
    SoundManager::PlaySound("no_such_effect", true);
    frames(1);
    EXPECT_TRUE(log.contains("Sound not loaded: no_such_effect"));
    AudioSource* silent = source("Sound: no_such_effect");
    ASSERT_TRUE(silent);
    // The source has nothing to play, so it counts as finished and the next clean-up removes it.
    EXPECT_FALSE(silent->isPlaying());
    frames(1);
    EXPECT_FALSE(source("Sound: no_such_effect"));
}

TEST_F(SoundManagerTest, AnEmptyNameIsRefused) {
    SoundManager::PlaySound("", true);
    frames(1);
    EXPECT_TRUE(log.contains("Sound null or empty"));
    EXPECT_TRUE(manager().sounds().empty());
}

TEST_F(SoundManagerTest, WithTheSoundSwitchOffEffectsPlayMutedAndTheMuteStays) {
    GameConstant::setSound(false);
    SoundManager::PlaySound("metalClick", true);
    // The mute is in the store when the request returns, before the clip has loaded and before a
    // source exists.
    EXPECT_EQ(store.getInt("SM_SoundMute"), 1);
    frames(1);
    EXPECT_TRUE(source("Sound: metalClick")->mute());
    EXPECT_FALSE(SoundManager::GetMusicMuted()) << "the sound switch leaves the music alone";

    // Turning the switch on again leaves the channel's mute as it is. Lifting it takes
    // SetSoundMuted(false), which acts on the live source directly.
    GameConstant::setSound(true);
    SoundManager::PlaySound("reward", true);
    frames(1);
    EXPECT_TRUE(source("Sound: reward")->mute()) << "a request never clears the mute";
    SoundManager::SetSoundMuted(false);
    EXPECT_FALSE(source("Sound: reward")->mute());
}

// Mute and volume are applied when the source is created and not fixed at the request. Changes
// made during the load therefore count, and 0.5 * 0.9 gives 0.45.
TEST_F(SoundManagerTest, AMuteSetWhileAnEffectLoadsIsHonouredWhenItsSourceIsCreated) {
    SoundManager::PlaySound("reward", true);
    SoundManager::SetSoundMuted(true);
    SoundManager::SetSoundVolume(0.5f);
    frames(1);
    AudioSource* reward = source("Sound: reward");
    EXPECT_TRUE(reward->mute());
    EXPECT_FLOAT_EQ(reward->volume(), 0.45f);
}

TEST_F(SoundManagerTest, TheGlobalPauseFollowsTheTimeScaleBelowOneTenth) {
    struct Case {
        float timeScale;
        bool paused;
    };
    // The comparison is strict: exactly 0.1 plays on and 0.0999 pauses. The last case returns to 1
    // after paused ones, so it also covers the release.
    for (Case c : {Case{1.0f, false}, Case{0.3f, false}, Case{0.1f, false}, Case{0.0999f, true},
                   Case{0.0f, true}, Case{0.05f, true}, Case{1.0f, false}}) {
        engine.time().timeScale = c.timeScale;
        // Makes sure a manager exists, because it is the manager's step that sets the pause from
        // the time scale.
        manager();
        frames(1);
        EXPECT_EQ(audio().pause(), c.paused) << "time scale " << c.timeScale;
    }
}

TEST_F(SoundManagerTest, DeepSlowMotionHoldsPausableAudioWhileMusicAndUnpausableEffectsPlayOn) {
    SoundManager::PlayMusic("Map1Bg");
    SoundManager::PlaySound("reward", true);
    SoundManager::PlaySound("gun_reload", false);
    SoundManager::PlayVoice("test_voice", 0, false);
    frames(4);
    AudioSource* music = manager().currentMusicSource();
    AudioSource* held = source("Sound: reward");
    AudioSource* free = source("Sound: gun_reload");
    AudioSource* voice = manager().currentVoiceSource();
    ASSERT_TRUE(music && held && free && voice);
    EXPECT_TRUE(free->ignoreListenerPause());

    engine.time().timeScale = 0.05f;
    frames(1);  // the manager turns the pause on in this frame's step
    // Read after the pause has taken hold, so held sources can be compared for exact equality
    // later.
    const double heldAt = held->time(), voiceAt = voice->time(), musicAt = music->time(),
                 freeAt = free->time();
    frames(30);
    EXPECT_EQ(held->time(), heldAt);
    EXPECT_EQ(voice->time(), voiceAt);
    // A held source still reports that it is playing. Clean-up relies on this to tell a paused
    // effect from a finished one.
    EXPECT_TRUE(held->isPlaying());
    EXPECT_EQ(source("Sound: reward"), held) << "a held effect is not cleaned up";
    EXPECT_NEAR(music->time(), musicAt + 30 * kFrame, 1e-4);
    EXPECT_NEAR(free->time(), freeAt + 30 * kFrame, 1e-4);

    engine.time().timeScale = 1.0f;
    // Two frames give one frame of progress: the manager lifts the pause during the first, and the
    // sources move on in the second.
    frames(2);
    EXPECT_NEAR(held->time(), heldAt + kFrame, 1e-4) << "resumes where it was";
    EXPECT_NEAR(voice->time(), voiceAt + kFrame, 1e-4);
}

TEST_F(SoundManagerTest, StopAllPausableSoundsSparesUnpausableAndLoadingEffects) {
    SoundManager::PlaySound("reward", true);
    SoundManager::PlaySound("gun_reload", false);
    frames(1);
    // Requested after the last step, so it is still loading when the stop call runs and has no
    // source to stop.
    SoundManager::PlaySound("slow_time", true);
    SoundManager::StopAllPausableSounds();
    frames(1);
    EXPECT_FALSE(source("Sound: reward"));
    EXPECT_TRUE(source("Sound: gun_reload"));
    ASSERT_TRUE(source("Sound: slow_time")) << "an effect still loading starts later anyway";
    EXPECT_TRUE(source("Sound: slow_time")->isPlaying());
}

TEST_F(SoundManagerTest, ADelayedEffectWaitsOnRealOrGameTime) {
    // At scale 0 game time stands still while real time runs on, which separates the two kinds of
    // delay. The last argument selects game time when true.
    engine.time().timeScale = 0.0f;
    SoundManager::PlaySoundWithDelay("reward", 0.5f, false);
    SoundManager::PlaySoundWithDelay("gun_reload", 0.5f, true);
    frames(29);
    EXPECT_FALSE(source("Sound: reward"));
    frames(4);  // half a second of real time, then a frame to load
    EXPECT_TRUE(source("Sound: reward"));
    // Far more than half a second of real time has passed by now, so a delay counted on the wrong
    // clock would have ended.
    frames(60);
    EXPECT_FALSE(source("Sound: gun_reload")) << "a pausable delay stands still at time scale 0";
    engine.time().timeScale = 1.0f;
    // None of the delay was used up while time stood still, so the full half second is counted
    // from here and 29 frames fall just short.
    frames(29);
    EXPECT_FALSE(source("Sound: gun_reload"));
    frames(4);
    EXPECT_TRUE(source("Sound: gun_reload"));
}

// No step runs before the check, so the request must have been made inside the call. An empty name
// shows this because it is refused at once, whereas a real effect would first have to load.
TEST_F(SoundManagerTest, ADelayOfZeroRequestsAtOnce) {
    SoundManager::PlaySoundWithDelay("", 0.0f, true);
    EXPECT_TRUE(log.contains("Sound null or empty"));
}

}  // namespace
}  // namespace game::test
