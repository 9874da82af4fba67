// The single manager: creation from the template or without it, duplicates, surviving scene loads, the
// quit flag, and the six persisted settings.
#include <filesystem>
#include <fstream>

#include "SoundManagerFixture.h"
#include "engine/audio/AudioMixer.h"
#include "support/TempDir.h"

namespace game::test {
namespace {

using engine::AudioSource;

// No manager exists until a static call asks for one, so the request on the next line must come
// before anything else that touches it. A call to manager() here would create it first and hide
// whether PlaySound does so.
TEST_F(SoundManagerTest, FirstRequestOnAFreshInstallCreatesTheManagerFromTheTemplate) {
    SoundManager::PlaySound("metalClick", true);
    engine::Entity* e = engine.find("SoundManager (singleton)");
    ASSERT_TRUE(e);
    SoundManager& m = manager();
    EXPECT_EQ(&m.entity(), e);
    EXPECT_EQ(SoundManager::GetMusicVolume(), 1.0f);
    EXPECT_EQ(SoundManager::GetSoundVolume(), 1.0f);
    EXPECT_EQ(SoundManager::GetVoiceVolume(), 1.0f);
    EXPECT_FALSE(SoundManager::GetMusicMuted() || SoundManager::GetSoundMuted() ||
                 SoundManager::GetVoiceMuted());
    ASSERT_TRUE(m.musicAudioMixerGroup && m.soundAudioMixerGroup && m.voiceAudioMixerGroup);
    EXPECT_EQ(m.musicAudioMixerGroup->name(), "Music");
    EXPECT_EQ(m.soundAudioMixerGroup->name(), "Sound");
    EXPECT_EQ(m.voiceAudioMixerGroup->name(), "Voice");
    // The effect's source appears only after a step, because the clip loads in the background.
    // Before this frame the lookup by name would find nothing.
    frames(1);
    AudioSource* click = source("Sound: metalClick");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->outputAudioMixerGroup(), m.soundAudioMixerGroup);
    EXPECT_FALSE(log.contains("not found"));
}

// The keys are written before the first call to the manager, so it finds them when it comes into
// being. Values are taken without clamping, and a key that is absent falls back to volume 1 or
// unmuted.
TEST_F(SoundManagerTest, SettingsAreReadFromTheStoreWithTheirDefaults) {
    store.setFloat("SM_SoundVolume", 0.25f);
    store.setFloat("SM_VoiceVolume", 1.5f);  // out of range: used as it is
    store.setInt("SM_MusicMute", 2);         // only exactly 1 reads as muted
    store.setInt("SM_VoiceMute", 1);
    EXPECT_EQ(SoundManager::GetSoundVolume(), 0.25f);
    EXPECT_EQ(SoundManager::GetVoiceVolume(), 1.5f);
    EXPECT_EQ(SoundManager::GetMusicVolume(), 1.0f);
    EXPECT_FALSE(SoundManager::GetMusicMuted());
    EXPECT_FALSE(SoundManager::GetSoundMuted());
    EXPECT_TRUE(SoundManager::GetVoiceMuted());
}

// Each setter stores the whole set of six keys, so a single volume change also writes keys that
// were absent before. It reaches effects already playing in the same call, with no step between.
TEST_F(SoundManagerTest, ASetterRewritesAllSixKeysWithoutFlushingAndAppliesToLiveEffects) {
    store.setFloat("SM_MusicVolume", 0.7f);
    SoundManager::PlaySound("reward", true);
    SoundManager::PlaySound("gun_reload", true);
    frames(1);
    // Emptying the pending writes here means that the hasPendingWrites check below can be
    // satisfied only by what the setter wrote.
    store.flush();
    SoundManager::SetSoundVolume(0.5f);
    for (AudioSource* s : {source("Sound: reward"), source("Sound: gun_reload")}) {
        ASSERT_TRUE(s);
        // Effects play at 0.9 of the channel volume, so a setting of 0.5 gives 0.5 * 0.9 = 0.45.
        EXPECT_FLOAT_EQ(s->volume(), 0.45f);
    }
    EXPECT_EQ(store.getFloat("SM_SoundVolume"), 0.5f);
    EXPECT_EQ(store.getFloat("SM_MusicVolume"), 0.7f);
    // This key was not stored by the test, so finding 1.0 under it comes from the setter or from
    // the store's own fallback. The mute keys below settle which, as their fallback of -1 differs
    // from a stored 0.
    EXPECT_EQ(store.getFloat("SM_VoiceVolume"), 1.0f);
    for (const char* key : {"SM_MusicMute", "SM_SoundMute", "SM_VoiceMute"})
        EXPECT_EQ(store.getInt(key, -1), 0) << key;
    EXPECT_TRUE(store.hasPendingWrites()) << "the manager leaves flushing to the store's next flush";

    SoundManager::SetSoundMuted(true);
    EXPECT_EQ(store.getInt("SM_SoundMute"), 1);
    EXPECT_TRUE(source("Sound: reward")->mute());
}

TEST_F(SoundManagerTest, EachChannelKeepsItsSettingsUnderItsOwnStoredKeys) {
    struct Channel {
        const char* volumeKey;
        const char* muteKey;
        float (*getVolume)();
        void (*setVolume)(float);
        bool (*getMuted)();
        void (*setMuted)(bool);
    };
    const Channel channels[] = {
        {"SM_MusicVolume", "SM_MusicMute", &SoundManager::GetMusicVolume, &SoundManager::SetMusicVolume,
         &SoundManager::GetMusicMuted, &SoundManager::SetMusicMuted},
        {"SM_SoundVolume", "SM_SoundMute", &SoundManager::GetSoundVolume, &SoundManager::SetSoundVolume,
         &SoundManager::GetSoundMuted, &SoundManager::SetSoundMuted},
        {"SM_VoiceVolume", "SM_VoiceMute", &SoundManager::GetVoiceVolume, &SoundManager::SetVoiceVolume,
         &SoundManager::GetVoiceMuted, &SoundManager::SetVoiceMuted},
    };
    // The three values differ, so a channel reading or writing another channel's key gives a wrong
    // number instead of passing by chance.
    const float stored[] = {0.1f, 0.2f, 0.3f};
    for (size_t i = 0; i < 3; ++i) store.setFloat(channels[i].volumeKey, stored[i]);
    // Muting the middle channel alone makes the expected pattern false, true, false, which i == 1
    // expresses below.
    store.setInt("SM_SoundMute", 1);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(channels[i].getVolume(), stored[i]) << channels[i].volumeKey;
        EXPECT_EQ(channels[i].getMuted(), i == 1) << channels[i].muteKey;
    }
    // Starts the next loop with all channels unmuted. The call also writes all six keys, including
    // the mutes that were absent.
    SoundManager::SetSoundMuted(false);

    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(channels[i].volumeKey);
        channels[i].setVolume(0.5f + stored[i]);
        channels[i].setMuted(true);
        for (size_t j = 0; j < 3; ++j) {
            // Channels up to i already carry their new volume and later ones still have the first
            // one. With i = 1 the store holds 0.6, 0.7 and 0.3.
            EXPECT_EQ(store.getFloat(channels[j].volumeKey), j <= i ? 0.5f + stored[j] : stored[j]);
            EXPECT_EQ(store.getInt(channels[j].muteKey, -1), i == j ? 1 : 0) << channels[j].muteKey;
            EXPECT_EQ(channels[j].getMuted(), i == j);
        }
        // Must be undone before the next round, which expects channel i to be the only muted one.
        channels[i].setMuted(false);
    }
}

// A voice takes the channel volume as it is, 0.4 here, without the 0.9 factor that effects get.
// The setter has no live voice to act on, so the value has to come from the manager when the
// source is made.
TEST_F(SoundManagerTest, AVoiceVolumeSetWhileNoVoicePlaysIsStoredAndCopiedByTheNextVoice) {
    SoundManager::SetVoiceVolume(0.4f);
    EXPECT_EQ(store.getFloat("SM_VoiceVolume"), 0.4f);
    SoundManager::PlayVoice("test_voice", 0, false);
    frames(3);
    ASSERT_TRUE(manager().currentVoiceSource());
    EXPECT_EQ(manager().currentVoiceSource()->volume(), 0.4f);
}

TEST_F(SoundManagerTest, TheManagerAndWhatItPlaysSurviveASceneLoad) {
    SoundManager::PlayMusic("MainMenu");
    SoundManager::PlaySound("reward", true);
    frames(3);
    AudioSource* music = manager().currentMusicSource();
    const double before = music->time();
    engine.loadScene("NoSuchScene");  // the old scene goes even when the new one fails to load
    frames(2);
    EXPECT_EQ(manager().currentMusicSource(), music);
    // The same source with a later time means the track went on playing. A restart on a kept
    // source would have put the time back near zero.
    EXPECT_GT(music->time(), before);
    EXPECT_TRUE(source("Sound: reward"));
    EXPECT_FALSE(SoundManager::ApplicationIsQuitting());
}

// The manager that exists first wins. A later one marks its own entity for destruction while being
// added, before any step runs, and the step then removes it.
TEST_F(SoundManagerTest, ASecondManagerDestroysItselfAndRequestsKeepReachingTheFirst) {
    SoundManager& first = manager();
    engine::Entity* other = engine.createEntity("placed in a scene");
    other->add<SoundManager>();
    EXPECT_TRUE(other->isDestroying());
    frames(1);
    EXPECT_EQ(SoundManager::Instance(), &first);
    // Destroying the real manager raises this flag and makes later requests refuse to work, so a
    // duplicate must leave it down when it goes.
    EXPECT_FALSE(SoundManager::ApplicationIsQuitting())
        << "a duplicate's removal is not the application ending";
}

// Once the manager is gone it is not created again: static calls log a warning and return a
// neutral value, such as volume 0 instead of the usual default of 1.
TEST_F(SoundManagerTest, AfterTheManagerIsDestroyedEveryRequestWarnsAndDoesNothing) {
    SoundManager::PlayMusic("MainMenu");
    frames(1);
    engine.destroy(&manager().entity());
    frames(1);
    ASSERT_TRUE(SoundManager::ApplicationIsQuitting());
    // Counted after the step that removed the manager, so an entity made by one of the refused
    // requests would show up as a difference.
    const size_t entities = engine.entityCount();
    log.clear();
    SoundManager::PlaySound("metalClick", true);
    SoundManager::PlayMusic("Map1Bg");
    SoundManager::PlayVoice("test_voice", 0, false);
    SoundManager::SetMusicVolume(0.2f);
    EXPECT_EQ(SoundManager::GetSoundVolume(), 0.0f);
    EXPECT_FALSE(SoundManager::IsVoicePlaying());
    EXPECT_FALSE(SoundManager::Instance());
    frames(2);
    // One warning for each call since the log was cleared: three plays, one setter, two getters
    // and Instance itself, which makes 7.
    EXPECT_EQ(
        log.count("[Singleton] Instance 'SoundManager' already destroyed on application quit. Won't create "
                  "again - returning null."),
        7);
    EXPECT_EQ(engine.entityCount(), entities);
    // The refused setter stored nothing. The key is also absent because neither creating the
    // manager nor playing music writes the volumes.
    EXPECT_FALSE(store.hasKey("SM_MusicVolume"));
}

/// The same world without the game's content: no template to create the manager from.
struct SoundManagerWithoutTemplateTest : SoundManagerTest {
    // Only the generated content folder is mounted, which still holds the clips, so effects can
    // load although the template cannot.
    SoundManagerWithoutTemplateTest() : SoundManagerTest({SLOWSHOT_GENERATED_CONTENT_DIR}) {}
};

TEST_F(SoundManagerWithoutTemplateTest, TheManagerIsCreatedWithDefaultsAndStillPlays) {
    SoundManager& m = manager();
    EXPECT_TRUE(log.contains(
        "template 'SoundManager/SoundManager' not found; creating the manager with default settings"));
    EXPECT_EQ(m.entity().name(), "SoundManager (singleton)");
    // The mixer groups come from the template. Without it they stay null, and sources then play
    // with no output group.
    EXPECT_FALSE(m.musicAudioMixerGroup || m.soundAudioMixerGroup || m.voiceAudioMixerGroup);
    EXPECT_EQ(m.languageFolder, "");
    SoundManager::PlaySound("pistol_shoot", true);
    frames(1);
    AudioSource* shot = source("Sound: pistol_shoot");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->isPlaying());
    EXPECT_FALSE(shot->outputAudioMixerGroup());
}

/// A content folder whose sound-manager template names a mixer group that does not exist; made before the
/// engine that reads it, removed after.
struct BrokenSoundManagerTemplate {
    support::TempDir temp{"sm"};
    BrokenSoundManagerTemplate() {
        // The subfolder has to exist first, since opening an output file does not create
        // directories.
        std::filesystem::create_directories(temp / "SoundManager");
        // The stream is a temporary, so the file is closed at the end of this statement and is
        // complete before the engine is built.
        std::ofstream(temp / "SoundManager/SoundManager.json")
            << R"({"name": "SoundManager", "components": [{"type": "SoundManager", "musicAudioMixerGroup": "SoundManager/Nope/Music"}]})";
    }
};

/// A template that is there but broken: the content error is logged and the manager falls back.
struct SoundManagerWithBrokenTemplateTest : BrokenSoundManagerTemplate, SoundManagerTest {
    // Bases are built in the order they are declared, so the folder and its file exist by the time
    // temp.path() is passed on. Swapping the two bases would use temp before its construction.
    SoundManagerWithBrokenTemplateTest()
        : SoundManagerTest({temp.path(), SLOWSHOT_GENERATED_CONTENT_DIR}) {}
};

TEST_F(SoundManagerWithBrokenTemplateTest, TheProblemIsNamedAndTheManagerStillWorks) {
    SoundManager& m = manager();
    EXPECT_TRUE(log.contains(
        "SoundManager.json:/components/0/musicAudioMixerGroup: no mixer group 'SoundManager/Nope/Music'"));
    // A broken template is reported as one that cannot be used, a different message from the one
    // for a template that is not found.
    EXPECT_TRUE(log.contains(
        "template 'SoundManager/SoundManager' cannot be used; creating the manager with default settings"));
    frames(1);
    EXPECT_EQ(SoundManager::Instance(), &m);
    // The manager is the single entity left after a step, which gives anything half built from the
    // template time to be removed.
    EXPECT_EQ(engine.entityCount(), 1u) << "nothing of the broken template is left behind";
}

}  // namespace
}  // namespace game::test
