// The single sound manager: every effect, music track and voice of the game plays through its class-level
// requests, with volumes and mutes that persist in the preference store.
//
// The manager lives on an entity of its own that survives scene reloads; each clip it plays gets a child
// entity with one audio source ("Sound: <name>", "Music: <name>", "Voice: <name>") that it destroys again.
// Per frame it removes finished effects, pauses pausable audio while the time scale is below 0.1, and
// advances music volume ramps on real time. Effects and voices load their clips in the background.
//
// Floor: the audio floor. It stands on progress (the stored volumes); bullets, enemies, the player and the
// screens play through it.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioClip;
class AudioMixerGroup;
class AudioSource;
class Engine;
class Entity;
}  // namespace engine

namespace game {

class SoundManager : public engine::Component {
  public:
    /// The three channels the manager plays on; each has a volume and a mute of its own.
    enum class Channel { MUSIC = 0, SOUND = 1, VOICE = 2 };
    /// How many channels there are.
    static constexpr size_t kChannelCount = 3;

    /// A voice waiting in the queue.
    struct NextVoice {
        /// Name of the voice clip.
        std::string name;
        /// Seconds of game time to wait before it starts, counted from when it is taken off the queue.
        float delay = 0;
    };

    /// A volume ramp of a music source, advanced on real time.
    struct MusicFader {
        /// The music source whose volume is ramped.
        engine::Ref<engine::AudioSource> audio;
        /// Real seconds since the ramp began.
        float timer = 0;
        /// Length of the ramp in seconds.
        float fadingTime = 0;
        /// The source's volume when the ramp began.
        float startVolume = 0;
        /// Volume at the end of the ramp.
        float targetVolume = 0;
        /// Destroy the source's entity when the ramp ends.
        bool destroyOnComplete = false;
    };

    /// Length in seconds of the ramps that start and stop a track: 0, so each change lands at the next step.
    static constexpr float MusicFadeTime = 0.0f;

    /// Makes the class loadable from content as "SoundManager" with its four template fields.
    static void registerType();

    /// Makes `engine` the one that `Instance` creates the manager in. The application calls this once at
    /// start-up; a new engine (a test) starts afresh: no instance, quit flag cleared.
    static void UseEngine(engine::Engine& engine);
    /// The single manager, created from the template "SoundManager/SoundManager" (or with default settings
    /// when there is none) on first use; null, with a warning, once the application is quitting.
    static SoundManager* Instance();
    /// True once the registered manager has been destroyed: from then on every request does nothing.
    static bool ApplicationIsQuitting() { return applicationIsQuitting; }

    /// Plays the effect "SoundManager/Sounds/<name>" once; `pausable` effects hold while the time scale is
    /// below 0.1. Mutes the effects first when the progress store's sound switch is off.
    static void PlaySound(const std::string& name, bool pausable);
    /// `PlaySound` after `delay` seconds: of game time when `pausable`, of real time otherwise.
    static void PlaySoundWithDelay(const std::string& name, float delay, bool pausable);
    /// Stops every playing effect that the global pause would hold; effects still loading start anyway.
    static void StopAllPausableSounds();
    /// Switches to the looping track "SoundManager/Music/<name>"; the track already playing is left alone.
    /// Mutes the music first when the progress store's music switch is off.
    static void PlayMusic(const std::string& name);
    /// Ends the current track at the next step.
    static void StopMusic();
    /// Queues the voice "SoundManager/Voices/[<languageFolder>/]<voiceName>" to start `delay` seconds of game
    /// time after the voices before it; `killOtherVoices` first cancels the voice in progress and the queue.
    static void PlayVoice(const std::string& voiceName, float delay, bool killOtherVoices);
    /// Cancels the voice in progress and empties the queue.
    static void StopVoices();
    /// True while a voice is being waited for, loaded or played (and for the frame after it ends).
    static bool IsVoicePlaying();
    /// No effect: pausing follows the time scale by itself.
    static void Pause();
    /// No effect: pausing follows the time scale by itself.
    static void UnPause();

    /// Stores (all six settings) and applies `channel`'s volume; used unchanged, not clamped. Effects play at
    /// 0.9 times theirs.
    static void SetVolume(Channel channel, float volume);
    /// `channel`'s volume (1 on a fresh install); 0 once the application is quitting.
    static float GetVolume(Channel channel);
    /// Stores (all six settings) and applies `channel`'s mute.
    static void SetMuted(Channel channel, bool mute);
    /// `channel`'s mute (off on a fresh install); false once the application is quitting.
    static bool GetMuted(Channel channel);

    /// The same for one channel by name.
    static void SetMusicVolume(float volume) { SetVolume(Channel::MUSIC, volume); }
    static float GetMusicVolume() { return GetVolume(Channel::MUSIC); }
    static void SetMusicMuted(bool mute) { SetMuted(Channel::MUSIC, mute); }
    static bool GetMusicMuted() { return GetMuted(Channel::MUSIC); }
    static void SetSoundVolume(float volume) { SetVolume(Channel::SOUND, volume); }
    static float GetSoundVolume() { return GetVolume(Channel::SOUND); }
    static void SetSoundMuted(bool mute) { SetMuted(Channel::SOUND, mute); }
    static bool GetSoundMuted() { return GetMuted(Channel::SOUND); }
    static void SetVoiceVolume(float volume) { SetVolume(Channel::VOICE, volume); }
    static float GetVoiceVolume() { return GetVolume(Channel::VOICE); }
    static void SetVoiceMuted(bool mute) { SetMuted(Channel::VOICE, mute); }
    static bool GetVoiceMuted() { return GetMuted(Channel::VOICE); }

    // Template fields.
    /// Subfolder of "Voices/" that voices load from; empty for none.
    std::string languageFolder;
    /// Output of music sources; null plays to the plain output.
    std::shared_ptr<engine::AudioMixerGroup> musicAudioMixerGroup;
    /// Output of effect sources; null plays to the plain output.
    std::shared_ptr<engine::AudioMixerGroup> soundAudioMixerGroup;
    /// Output of voice sources; null plays to the plain output.
    std::shared_ptr<engine::AudioMixerGroup> voiceAudioMixerGroup;

    /// Effect sources alive now, in creation order (loading effects are not in it).
    const std::vector<engine::Ref<engine::AudioSource>>& sounds() const { return _sounds; }
    /// The source of the track playing now, or null.
    engine::AudioSource* currentMusicSource() const { return _currentMusicSource.get(); }
    /// The voice source playing now, or null.
    engine::AudioSource* currentVoiceSource() const { return _currentVoiceSource.get(); }
    /// Name of the track playing now; "" when none.
    const std::string& currentMusicName() const { return _currentMusicName; }
    /// Music volume ramps in progress.
    const std::vector<MusicFader>& musicFadings() const { return _musicFadings; }
    /// Voices waiting, first to play first.
    const std::vector<NextVoice>& voicesQueue() const { return _voicesQueue; }

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    /// Going to the background flushes the preference store: settings are saved without a flush of their
    /// own, and a phone may kill a backgrounded app without another word.
    void onApplicationPause(bool paused) override;

  private:
    /// One channel's settings.
    struct ChannelSettings {
        /// Set by `SetVolume` and `LoadSettings` only.
        float volume = 1.0f;
        /// Set by `SetMuted` and `LoadSettings` only.
        bool muted = false;
    };

    void SaveSettings();
    void LoadSettings();
    ChannelSettings& Settings(Channel channel) { return _channels[static_cast<size_t>(channel)]; }
    const ChannelSettings& Settings(Channel channel) const { return _channels[static_cast<size_t>(channel)]; }
    /// The volume a source on `channel` plays at.
    float SourceVolume(Channel channel) const;
    /// The sources playing on `channel` now.
    std::vector<engine::AudioSource*> SourcesOn(Channel channel) const;
    void ApplyVolume(Channel channel);
    void ApplyMuted(Channel channel);
    std::shared_ptr<engine::AudioClip> LoadClip(const std::string& name);
    std::shared_ptr<engine::ResourceRequest<engine::AudioClip>> LoadClipAsync(const std::string& name);

    void PlaySoundInternal(const std::string& soundName, bool pausable);
    engine::Routine PlaySoundInternalSoon(std::string soundName, bool pausable);
    engine::Routine PlaySoundWithDelayRoutine(std::string name, float delay, bool pausable);
    void CleanUpSounds();
    void FollowTimeScale();

    void PlayMusicInternal(const std::string& musicName);
    void StopMusicInternal();
    void StartFadeMusic(engine::AudioSource* music, float duration, float targetVolume,
                        bool destroyOnComplete);
    void StopFadingForMusic(engine::AudioSource* music);
    void StepMusicFadings();

    void KillAllVoices();
    engine::Routine VoicesRoutine();

    /// A new child entity named `name` with one audio source routed to `output`.
    engine::AudioSource* CreateSource(const std::string& name,
                                      const std::shared_ptr<engine::AudioMixerGroup>& output);

    std::vector<engine::Ref<engine::AudioSource>> _sounds;
    engine::Ref<engine::AudioSource> _currentMusicSource;
    engine::Ref<engine::AudioSource> _currentVoiceSource;
    bool _voiceBusy = false;
    bool _currentVoiceKilled = false;
    std::string _currentMusicName;
    std::vector<NextVoice> _voicesQueue;
    std::vector<MusicFader> _musicFadings;
    /// Indexed by `Channel`.
    std::array<ChannelSettings, kChannelCount> _channels;
    /// This component is the registered instance (not a duplicate that removed itself).
    bool registered_ = false;

    static engine::Ref<SoundManager> _instance;
    static bool applicationIsQuitting;
};

}  // namespace game
