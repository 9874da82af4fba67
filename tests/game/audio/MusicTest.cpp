// Music: one looping track at a time, replaced or stopped at the next step, ramps on real time that a
// volume change cancels, the music switch, and missing tracks.
#include "SoundManagerFixture.h"
#include "game/progress/GameConstant.h"

namespace game::test {
namespace {

using engine::AudioSource;

// Unlike an effect, a track has its source as soon as the request returns. It starts at volume 0
// with a ramp pending, and one step finishes the ramp and empties the list.
TEST_F(SoundManagerTest, ATrackStartsSilentAndPlaysAtTheMusicVolumeFromTheNextStep) {
    SoundManager::SetMusicVolume(0.8f);
    SoundManager::PlayMusic("MainMenu");
    AudioSource* music = source("Music: MainMenu");
    ASSERT_TRUE(music);
    EXPECT_EQ(manager().currentMusicSource(), music);
    EXPECT_EQ(manager().currentMusicName(), "MainMenu");
    EXPECT_EQ(music->volume(), 0.0f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop());
    EXPECT_EQ(music->priority(), 0);
    EXPECT_TRUE(music->ignoreListenerPause());
    EXPECT_EQ(music->outputAudioMixerGroup(), manager().musicAudioMixerGroup);
    EXPECT_EQ(music->clip(), clip("Music/MainMenu"));
    frames(1);
    EXPECT_EQ(music->volume(), 0.8f);
    EXPECT_TRUE(manager().musicFadings().empty());
}

TEST_F(SoundManagerTest, AskingForThePlayingTrackLeavesItRunning) {
    SoundManager::PlayMusic("MainMenu");
    frames(10);
    AudioSource* music = manager().currentMusicSource();
    const double at = music->time();
    SoundManager::PlayMusic("MainMenu");
    EXPECT_TRUE(log.contains("Music already playing: MainMenu"));
    EXPECT_EQ(manager().currentMusicSource(), music);
    // No step runs between the two readings, so the times must be exactly equal. Any restart or
    // seek would show.
    EXPECT_EQ(music->time(), at);
    frames(1);
    EXPECT_EQ(sources("Music: MainMenu").size(), 1u);
}

TEST_F(SoundManagerTest, ATrackIsReplacedAtTheNextStep) {
    SoundManager::PlayMusic("MainMenu");
    frames(5);
    SoundManager::PlayMusic("Map1Bg");
    EXPECT_TRUE(source("Music: MainMenu")) << "both exist in the frame of the request";
    EXPECT_EQ(source("Music: Map1Bg")->volume(), 0.0f);
    // This step completes the old track's fade to silence, which destroys its source, and brings
    // the new one up to full volume.
    frames(1);
    EXPECT_FALSE(source("Music: MainMenu"));
    AudioSource* level = source("Music: Map1Bg");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->volume(), 1.0f);
    EXPECT_EQ(manager().currentMusicSource(), level);
}

// Stopping clears the current name and source at once, although the old source lives until the
// next step. That is why asking for the same name straight away is not refused as already playing.
TEST_F(SoundManagerTest, AStoppedTrackStartsAgainFromTheBeginning) {
    SoundManager::PlayMusic("MainMenu");
    frames(20);
    SoundManager::StopMusic();
    EXPECT_EQ(manager().currentMusicName(), "");
    EXPECT_FALSE(manager().currentMusicSource());
    SoundManager::PlayMusic("MainMenu");
    EXPECT_EQ(sources("Music: MainMenu").size(), 2u) << "the stopped one drops out at the next step";
    AudioSource* fresh = manager().currentMusicSource();
    EXPECT_EQ(fresh->time(), 0.0);
    frames(1);
    EXPECT_EQ(sources("Music: MainMenu").size(), 1u);
    EXPECT_EQ(source("Music: MainMenu"), fresh);
}

// The volume is set before any step has run, while the ramp from 0 is still pending. The setter
// drops the ramp and writes 0.3 itself, and the frames that follow would reveal a ramp left over.
TEST_F(SoundManagerTest, AVolumeChangeCancelsTheStartRamp) {
    SoundManager::PlayMusic("MainMenu");
    SoundManager::SetMusicVolume(0.3f);
    EXPECT_TRUE(manager().musicFadings().empty());
    EXPECT_FLOAT_EQ(manager().currentMusicSource()->volume(), 0.3f);
    frames(2);
    EXPECT_FLOAT_EQ(manager().currentMusicSource()->volume(), 0.3f);
}

TEST_F(SoundManagerTest, AVolumeChangeSparesTheRampOfTheTrackBeingReplaced) {
    SoundManager::PlayMusic("MainMenu");
    frames(1);
    // Two ramps are now pending: the old track's to silence and the new track's up from 0.
    SoundManager::PlayMusic("Map1Bg");
    SoundManager::SetMusicVolume(0.5f);
    // The new track's start ramp is gone; the old track's fade to silence still ends it.
    ASSERT_EQ(manager().musicFadings().size(), 1u);
    // This flag marks the ramp whose end removes its source. Cancelling it would leave the
    // replaced track playing beside the new one.
    EXPECT_TRUE(manager().musicFadings().front().destroyOnComplete);
    frames(1);
    EXPECT_FALSE(source("Music: MainMenu"));
    EXPECT_FLOAT_EQ(source("Music: Map1Bg")->volume(), 0.5f);
}

// The switch in the progress store and the channel's mute are separate states. A request made with
// the switch off leaves the mute stored, and turning the switch on again does not lift it. That
// takes SetMusicMuted(false), which also reaches the playing source at once.
TEST_F(SoundManagerTest, WithTheMusicSwitchOffTracksStartMutedUntilUnmuted) {
    GameConstant::setMusic(false);
    SoundManager::PlayMusic("MainMenu");
    EXPECT_EQ(store.getInt("SM_MusicMute"), 1);
    EXPECT_FALSE(SoundManager::GetSoundMuted()) << "the music switch leaves the effects alone";
    AudioSource* music = manager().currentMusicSource();
    EXPECT_TRUE(music->mute());
    GameConstant::setMusic(true);
    SoundManager::PlayMusic("Map1Bg");
    EXPECT_TRUE(manager().currentMusicSource()->mute()) << "a request never clears the mute";
    SoundManager::SetMusicMuted(false);
    EXPECT_FALSE(manager().currentMusicSource()->mute());
    EXPECT_EQ(store.getInt("SM_MusicMute"), 0);
}

TEST_F(SoundManagerTest, MusicPlaysOnInDeepSlowMotion) {
    SoundManager::PlayMusic("MainMenu");
    // A scale below 0.1 turns on the global audio pause, which music sources ignore.
    engine.time().timeScale = 0.05f;
    frames(31);
    // The track advances by unscaled time, 31 full frames. Scaled by 0.05 it would have moved by
    // about one and a half.
    EXPECT_TRUE(audio().pause());
    EXPECT_NEAR(manager().currentMusicSource()->time(), 31 * kFrame, 1e-4)
        << "requested before the first frame";
}

TEST_F(SoundManagerTest, AMissingTrackStopsTheOldOneAndCountsAsCurrent) {
    SoundManager::PlayMusic("MainMenu");
    frames(1);
    // Drops what the first track logged, so the empty log below speaks for the missing one alone.
    log.clear();
    SoundManager::PlayMusic("NoSuchTrack");
    frames(1);
    EXPECT_FALSE(source("Music: MainMenu"));
    AudioSource* silent = source("Music: NoSuchTrack");
    ASSERT_TRUE(silent);
    // A source is created even though no clip was found, so the old track is replaced as usual and
    // silence follows.
    EXPECT_FALSE(silent->clip());
    EXPECT_EQ(manager().currentMusicName(), "NoSuchTrack");
    EXPECT_TRUE(log.lines().empty()) << "a missing track is not logged";
    // The missing name was kept as the current one, so a repeat is turned away like a repeat of a
    // playing track.
    SoundManager::PlayMusic("NoSuchTrack");
    EXPECT_TRUE(log.contains("Music already playing: NoSuchTrack"));
}

// The empty name is refused before the current track is touched, so no fade starts and the name
// stays.
TEST_F(SoundManagerTest, AnEmptyTrackNameChangesNothing) {
    SoundManager::PlayMusic("MainMenu");
    SoundManager::PlayMusic("");
    EXPECT_TRUE(log.contains("Music empty or null"));
    EXPECT_EQ(manager().currentMusicName(), "MainMenu");
}

}  // namespace
}  // namespace game::test
