/*
 * Plays music, effects and voices through one manager, which the static calls look up or create on
 * demand in the host engine. Effects and voices load in routines; voices wait in a queue that a
 * single endless routine serves. The per-frame update removes finished effects, pauses audio by
 * the time scale and advances music fades. Each channel's volume and mute are saved when set and
 * applied to playing sources as well as new ones. An engine must be known before the first static
 * call, through `UseEngine` or a manager that has woken.
 */
#include "game/audio/SoundManager.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/prefs/Prefs.h"
#include "game/progress/GameConstant.h"

namespace game {

using engine::AudioSource;
using engine::Log;

// Reads as null once the manager is destroyed, so a lookup never returns a dead one.
engine::Ref<SoundManager> SoundManager::_instance;
// Raised when the registered manager is destroyed; from then on `Instance` returns null until
// `UseEngine` lowers it.
bool SoundManager::applicationIsQuitting = false;

namespace {

constexpr const char* kTemplatePath = "SoundManager/SoundManager";
constexpr const char* kEntityName = "SoundManager (singleton)";
/// What never changes about a channel.
struct ChannelInfo {
    /// Preference keys of its volume (a float) and its mute (an int, 1 for muted). Stored files rely on them.
    const char* volumeKey;
    const char* muteKey;
    /// Its sources play at this times the channel volume.
    float gain;
};

/// Effects play a little under their channel volume so that a burst of them leaves the music audible.
constexpr float kSoundVolumeFactor = 0.9f;

/// Indexed by `SoundManager::Channel`.
constexpr std::array<ChannelInfo, SoundManager::kChannelCount> kChannels = {{
    {"SM_MusicVolume", "SM_MusicMute", 1.0f},
    {"SM_SoundVolume", "SM_SoundMute", kSoundVolumeFactor},
    {"SM_VoiceVolume", "SM_VoiceMute", 1.0f},
}};

// The enum value is the index, so the table's rows must stay in the order of the enumerators.
const ChannelInfo& channelInfo(SoundManager::Channel channel) {
    return kChannels[static_cast<size_t>(channel)];
}

constexpr std::array<SoundManager::Channel, SoundManager::kChannelCount> kAllChannels = {
    SoundManager::Channel::MUSIC, SoundManager::Channel::SOUND, SoundManager::Channel::VOICE};
// With 9 copies of an effect listed, the next one is refused.
constexpr size_t kMaxDuplicates = 9;
// Limit for all effects together: with 17 listed, the next is refused whatever its name.
constexpr size_t kMaxSounds = 17;
/// Below this time scale the game is all but frozen, and pausable audio freezes with it.
constexpr float kPauseBelowTimeScale = 0.1f;
constexpr int kMusicPriority = 0;
constexpr int kVoicePriority = 64;
constexpr int kSoundPriority = 128;

/// The engine that `Instance` creates the manager in.
engine::Engine* host = nullptr;

/// Forgets the host engine when that engine goes away, so that no request reaches a dead engine.
class HostWatch final : public engine::System {
  public:
    explicit HostWatch(engine::Engine& engine) : engine_(engine) {}
    ~HostWatch() override {
        // Compares first, because another engine may have become the host since; the end of the
        // old one must not clear the new one.
        if (host == &engine_) host = nullptr;
    }

  private:
    engine::Engine& engine_;
};

// The latest caller becomes the host. Each engine gets one watcher, however often this runs.
void watch(engine::Engine& engine) {
    host = &engine;
    if (!engine.findSystem<HostWatch>()) engine.addSystem<HostWatch>(engine);
}

}  // namespace

void SoundManager::registerType() {
    engine::TypeBuilder<SoundManager>("SoundManager")
        .field("languageFolder", &SoundManager::languageFolder)
        .field("musicAudioMixerGroup", &SoundManager::musicAudioMixerGroup)
        .field("soundAudioMixerGroup", &SoundManager::soundAudioMixerGroup)
        .field("voiceAudioMixerGroup", &SoundManager::voiceAudioMixerGroup);
}

// ---------------------------------------------------------------- the instance

void SoundManager::UseEngine(engine::Engine& engine) {
    // Lets go of the earlier manager without destroying it. Together with lowering the flag this
    // allows a second engine in the same process to get its own manager.
    _instance.reset();
    applicationIsQuitting = false;
    watch(engine);
}

// Looks in a fixed order: the quit flag, the living manager, then the template, then a bare
// entity. The flag comes first so that a call made during shutdown does not build a new manager.
SoundManager* SoundManager::Instance() {
    if (applicationIsQuitting) {
        Log::warning(
            "[Singleton] Instance 'SoundManager' already destroyed on application quit. Won't create "
            "again - returning null.");
        return nullptr;
    }
    if (SoundManager* existing = _instance.get()) return existing;
    if (!host) {
        Log::error(
            "SoundManager: no engine to create the manager in; the application must call "
            "SoundManager::UseEngine at start-up");
        return nullptr;
    }
    engine::Engine& engine = *host;
    if (auto tpl = engine.resources().load<engine::Template>(kTemplatePath)) {
        if (engine::Entity* e = engine.instantiate(tpl, {})) {
            e->setName(kEntityName);
            // `_instance` is not set here; the new manager's `awake` does that.
            if (SoundManager* m = e->get<SoundManager>()) return m;
            Log::error(std::string("SoundManager: template '") + kTemplatePath + "' holds no SoundManager");
            // The useless entity is removed and control falls through to the plain creation below,
            // so the caller still gets a manager.
            engine.destroy(e);
        }
        Log::warning(std::string("SoundManager: template '") + kTemplatePath +
                     "' cannot be used; creating the manager with default settings");
    } else {
        Log::warning(std::string("SoundManager: template '") + kTemplatePath +
                     "' not found; creating the manager with default settings");
    }
    // A manager made this way has no values from content: its mixer groups and language folder
    // stay at their defaults.
    engine::Entity* e = engine.createEntity(kEntityName);
    return e->add<SoundManager>();
}

void SoundManager::awake() {
    // An extra copy leaves before `registered_` is set, so its destruction does not raise the quit
    // flag for the real manager.
    if (_instance && _instance.get() != this) {
        engine().destroy(&entity());
        return;
    }
    _instance = this;
    registered_ = true;
    // A manager that comes from a scene makes its engine the host, even without a `UseEngine`
    // call.
    watch(engine());
    engine::Audio::in(engine());
    engine().keepAlive(&entity());
    LoadSettings();
}

// Voices queued before this point are kept and play once the routine runs.
void SoundManager::start() { startRoutine(VoicesRoutine()); }

void SoundManager::onDestroy() {
    if (registered_) applicationIsQuitting = true;
}

// A mobile system may end a paused application without further notice, so saved values are written
// out now.
void SoundManager::onApplicationPause(bool paused) {
    if (paused) engine::Prefs::flush();
}

void SoundManager::update() {
    CleanUpSounds();
    FollowTimeScale();
    StepMusicFadings();
}

// ---------------------------------------------------------------- settings

void SoundManager::LoadSettings() {
    engine::PreferenceStore& store = engine::Prefs::store();
    for (Channel c : kAllChannels) {
        // A missing key gives full volume and not muted. Of the stored mute values only 1 means
        // muted.
        Settings(c).volume = store.getFloat(channelInfo(c).volumeKey, 1.0f);
        Settings(c).muted = store.getInt(channelInfo(c).muteKey, 0) == 1;
    }
    for (Channel c : kAllChannels) ApplyVolume(c);
    for (Channel c : kAllChannels) ApplyMuted(c);
}

void SoundManager::SaveSettings() {
    engine::PreferenceStore& store = engine::Prefs::store();
    // Writes all the channels, even when one has changed, so the stored set always matches the
    // table.
    for (Channel c : kAllChannels) store.setFloat(channelInfo(c).volumeKey, Settings(c).volume);
    for (Channel c : kAllChannels) store.setInt(channelInfo(c).muteKey, Settings(c).muted ? 1 : 0);
}

// Settings keep the plain channel volume and the gain comes in here: a sound volume of 0.5 plays
// at 0.45 but is saved and reported as 0.5.
float SoundManager::SourceVolume(Channel channel) const {
    return Settings(channel).volume * channelInfo(channel).gain;
}

// Holds live sources only. Music that is fading out is not among them, because stopping it clears
// `_currentMusicSource`.
std::vector<AudioSource*> SoundManager::SourcesOn(Channel channel) const {
    std::vector<AudioSource*> sources;
    switch (channel) {
        case Channel::MUSIC:
            sources.push_back(_currentMusicSource.get());
            break;
        case Channel::SOUND:
            for (const auto& s : _sounds) sources.push_back(s.get());
            break;
        case Channel::VOICE:
            sources.push_back(_currentVoiceSource.get());
            break;
    }
    std::erase(sources, nullptr);
    return sources;
}

void SoundManager::ApplyVolume(Channel channel) {
    // Music caught during its fade-in jumps straight to the new volume. A track already fading out
    // is not in this list and finishes its ramp.
    for (AudioSource* source : SourcesOn(channel)) {
        // A ramp still running would put its own volume back at the next step.
        if (channel == Channel::MUSIC) StopFadingForMusic(source);
        source->setVolume(SourceVolume(channel));
    }
}

void SoundManager::ApplyMuted(Channel channel) {
    for (AudioSource* source : SourcesOn(channel)) source->setMute(Settings(channel).muted);
}

void SoundManager::SetVolume(Channel channel, float volume) {
    if (SoundManager* m = Instance()) {
        // Stored as given, without limiting the range. Saving comes before applying, and both read
        // this entry.
        m->Settings(channel).volume = volume;
        m->SaveSettings();
        m->ApplyVolume(channel);
    }
}

// Even a read creates the manager when there is none yet. The 0 means that none could be had.
float SoundManager::GetVolume(Channel channel) {
    SoundManager* m = Instance();
    return m ? m->Settings(channel).volume : 0.0f;
}

void SoundManager::SetMuted(Channel channel, bool mute) {
    if (SoundManager* m = Instance()) {
        m->Settings(channel).muted = mute;
        m->SaveSettings();
        m->ApplyMuted(channel);
    }
}

bool SoundManager::GetMuted(Channel channel) {
    SoundManager* m = Instance();
    return m && m->Settings(channel).muted;
}

// Changes no pause state; beyond looking up or creating the manager it does nothing. Audio pauses
// and resumes with the time scale in `FollowTimeScale`.
void SoundManager::Pause() { Instance(); }

void SoundManager::UnPause() { Instance(); }

// `name` includes the kind's subfolder: "Music/theme" loads "SoundManager/Music/theme".
std::shared_ptr<engine::AudioClip> SoundManager::LoadClip(const std::string& name) {
    return engine().resources().load<engine::AudioClip>("SoundManager/" + name);
}

std::shared_ptr<engine::ResourceRequest<engine::AudioClip>> SoundManager::LoadClipAsync(
    const std::string& name) {
    return engine().resources().loadAsync<engine::AudioClip>("SoundManager/" + name);
}

// Each source gets its own child entity, so one sound can be destroyed with its entity without
// touching the others.
AudioSource* SoundManager::CreateSource(const std::string& name,
                                        const std::shared_ptr<engine::AudioMixerGroup>& output) {
    AudioSource* source = engine().createEntity(name, &entity())->add<AudioSource>();
    source->setOutputAudioMixerGroup(output);
    return source;
}

// ---------------------------------------------------------------- the per-frame step

void SoundManager::CleanUpSounds() {
    // Collected first and erased afterwards, since erasing inside the first loop would invalidate
    // its iterator. References to sources that are already gone are collected too, as they would
    // go on counting towards the limit.
    std::vector<engine::Ref<AudioSource>> finished;
    for (const auto& s : _sounds)
        if (!s || !s->isPlaying()) finished.push_back(s);
    for (const auto& s : finished) {
        _sounds.erase(std::find(_sounds.begin(), _sounds.end(), s));
        if (s) engine().destroy(&s->entity());
    }
}

void SoundManager::FollowTimeScale() {
    engine::Audio& audio = engine::Audio::in(engine());
    // The comparison is strict: 0.05 pauses, exactly 0.1 does not.
    const bool paused = engine().time().timeScale < kPauseBelowTimeScale;
    // Touches the audio system on a difference only. A pause set elsewhere that disagrees with the
    // time scale is undone at the next update.
    if (audio.pause() != paused) audio.setPause(paused);
}

// ---------------------------------------------------------------- effects

void SoundManager::PlaySound(const std::string& name, bool pausable) {
    SoundManager* m = Instance();
    if (!m) return;
    // With the option off, the effect still plays but the channel is muted, and the mute is saved.
    // This path never lifts a mute.
    if (!GameConstant::isSoundOn()) SetSoundMuted(true);
    m->PlaySoundInternal(name, pausable);
}

void SoundManager::PlaySoundInternal(const std::string& soundName, bool pausable) {
    if (soundName.empty()) {
        Log::warning("Sound null or empty");
        return;
    }
    // Counts by clip name, so the clip's own name has to equal the requested one. Effects still
    // loading are not in `_sounds` yet and count towards neither limit.
    const auto copies = std::count_if(_sounds.begin(), _sounds.end(), [&](const engine::Ref<AudioSource>& s) {
        return s && s->clip() && s->clip()->name() == soundName;
    });
    if (static_cast<size_t>(copies) >= kMaxDuplicates) {
        Log::info("Too much duplicates for sound: " + soundName);
        return;
    }
    if (_sounds.size() >= kMaxSounds) {
        Log::info("Too much sounds");
        return;
    }
    startRoutine(PlaySoundInternalSoon(soundName, pausable));
}

// Takes the name by value: the routine goes on after the caller has returned, when a reference
// could be dangling.
engine::Routine SoundManager::PlaySoundInternalSoon(std::string soundName, bool pausable) {
    auto request = LoadClipAsync("Sounds/" + soundName);
    while (!request->isDone()) co_await engine::nextFrame();
    std::shared_ptr<engine::AudioClip> clip = request->asset();
    if (!clip) Log::warning("Sound not loaded: " + soundName);
    // Made even when the clip is missing; `CleanUpSounds` removes the source once it is not
    // playing.
    AudioSource* source = CreateSource("Sound: " + soundName, soundAudioMixerGroup);
    source->setPriority(kSoundPriority);
    // Mute and volume are read after the wait, so a change made while the clip was loading counts.
    source->setMute(Settings(Channel::SOUND).muted);
    source->setVolume(SourceVolume(Channel::SOUND));
    source->setClip(std::move(clip));
    source->play();
    // This flag is what makes an effect pausable or not: the global pause goes by it, and so does
    // `StopAllPausableSounds`.
    source->setIgnoreListenerPause(!pausable);
    _sounds.emplace_back(source);
}

void SoundManager::PlaySoundWithDelay(const std::string& name, float delay, bool pausable) {
    if (SoundManager* m = Instance()) m->startRoutine(m->PlaySoundWithDelayRoutine(name, delay, pausable));
}

engine::Routine SoundManager::PlaySoundWithDelayRoutine(std::string name, float delay, bool pausable) {
    float timer = delay;
    // Each pass subtracts the frame's delta and then waits: a delay of 0.05 with deltas of 0.02
    // goes 0.03, 0.01, -0.01 and plays after three frames. A delay of zero or less does not wait.
    while (timer > 0) {
        const engine::Time& time = engine().time();
        // A pausable delay runs on game time and stands still at time scale 0; the other kind
        // keeps counting.
        timer -= pausable ? time.deltaTime : time.unscaledDeltaTime;
        co_await engine::nextFrame();
    }
    // Goes through the static call, so the sound option is checked when the effect starts, not
    // when it was requested.
    PlaySound(name, pausable);
}

void SoundManager::StopAllPausableSounds() {
    SoundManager* m = Instance();
    if (!m) return;
    // Stopped effects stay listed until the next `CleanUpSounds` destroys them.
    for (const auto& s : m->_sounds)
        if (s && !s->ignoreListenerPause()) s->stop();
}

// ---------------------------------------------------------------- music

void SoundManager::PlayMusic(const std::string& name) {
    SoundManager* m = Instance();
    if (!m) return;
    if (!GameConstant::isMusicOn()) SetMusicMuted(true);
    m->PlayMusicInternal(name);
}

void SoundManager::StopMusic() {
    if (SoundManager* m = Instance()) m->StopMusicInternal();
}

void SoundManager::PlayMusicInternal(const std::string& musicName) {
    if (musicName.empty()) {
        Log::warning("Music empty or null");
        return;
    }
    // Asking for the current track again leaves it running instead of starting it over.
    if (musicName == _currentMusicName) {
        Log::info("Music already playing: " + musicName);
        return;
    }
    // The old track fades out while the new one fades in. This must come before the name is set,
    // because it clears `_currentMusicName`.
    StopMusicInternal();
    _currentMusicName = musicName;
    std::shared_ptr<engine::AudioClip> clip = LoadClip("Music/" + musicName);
    AudioSource* source = CreateSource("Music: " + musicName, musicAudioMixerGroup);
    source->setLoop(true);
    source->setPriority(kMusicPriority);
    source->setMute(Settings(Channel::MUSIC).muted);
    // Music plays on while the game is frozen; its fades match that by using unscaled time.
    source->setIgnoreListenerPause(true);
    source->setClip(std::move(clip));
    source->play();
    // Has to come before the fade is started, which takes the source's volume at that moment as
    // its starting point.
    source->setVolume(0.0f);
    StartFadeMusic(source, MusicFadeTime, SourceVolume(Channel::MUSIC), false);
    _currentMusicSource = source;
}

void SoundManager::StopMusicInternal() {
    _currentMusicName.clear();
    if (AudioSource* music = _currentMusicSource.get()) {
        // The fade now owns the source and destroys its entity at the end. Dropping the reference
        // keeps later volume and mute changes away from it.
        StartFadeMusic(music, MusicFadeTime, 0.0f, true);
        _currentMusicSource.reset();
    }
}

void SoundManager::StartFadeMusic(AudioSource* music, float duration, float targetVolume,
                                  bool destroyOnComplete) {
    _musicFadings.push_back({music, 0.0f, duration, music->volume(), targetVolume, destroyOnComplete});
}

// Leaves the volume where the ramp had brought it. If the ramp was a fade-out, the source is
// destroyed now, since no later step would do it.
void SoundManager::StopFadingForMusic(AudioSource* music) {
    auto it = std::find_if(_musicFadings.begin(), _musicFadings.end(),
                           [&](const MusicFader& f) { return f.audio.get() == music; });
    if (it == _musicFadings.end()) return;
    if (it->destroyOnComplete) engine().destroy(&music->entity());
    _musicFadings.erase(it);
}

void SoundManager::StepMusicFadings() {
    // Unscaled, so a fade also finishes while the game is paused.
    const float dt = engine().time().unscaledDeltaTime;
    // `i` moves on only when an entry stays; after an erase the next entry has slipped into the
    // same slot.
    for (size_t i = 0; i < _musicFadings.size();) {
        MusicFader fader = _musicFadings[i];
        AudioSource* music = fader.audio.get();
        // The source was destroyed elsewhere, so its ramp has nothing left to drive.
        if (!music) {
            _musicFadings.erase(_musicFadings.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        fader.timer += dt;
        _musicFadings[i] = fader;
        if (fader.timer < fader.fadingTime) {
            const float t = std::clamp(fader.timer / fader.fadingTime, 0.0f, 1.0f);
            // Linear from start to target: 0 to 0.8 over 2 seconds stands at 0.2 after 0.5
            // seconds.
            music->setVolume(fader.startVolume + (fader.targetVolume - fader.startVolume) * t);
            ++i;
            continue;
        }
        // Sets the exact target, free of rounding. A fade of zero length comes straight here, so
        // the division above never sees a zero.
        music->setVolume(fader.targetVolume);
        if (fader.destroyOnComplete) engine().destroy(&music->entity());
        _musicFadings.erase(_musicFadings.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// ---------------------------------------------------------------- voices

void SoundManager::PlayVoice(const std::string& voiceName, float delay, bool killOtherVoices) {
    SoundManager* m = Instance();
    if (!m) return;
    // Must come before the push, because it empties the queue. With an empty name the call can
    // thus serve just to silence the others.
    if (killOtherVoices) m->KillAllVoices();
    if (voiceName.empty()) return;
    m->_voicesQueue.push_back({voiceName, delay});
}

void SoundManager::StopVoices() {
    if (SoundManager* m = Instance()) m->KillAllVoices();
}

bool SoundManager::IsVoicePlaying() {
    SoundManager* m = Instance();
    // Busy covers a voice's delay and loading as well as its playing.
    return m && m->_voiceBusy;
}

void SoundManager::KillAllVoices() {
    // Stops nothing by itself: the voice routine notices the flag at its next check and ends the
    // current voice there.
    _currentVoiceKilled = true;
    _voicesQueue.clear();
}

// Serves one voice at a time: take it from the queue, wait out its delay, load, play, clean up.
// The kill flag is checked after each wait, so a voice can be called off at any stage.
engine::Routine SoundManager::VoicesRoutine() {
    _voiceBusy = false;
    while (true) {
        if (_voicesQueue.empty()) {
            // Without this wait an empty queue would keep the loop spinning and the frame would
            // never end.
            co_await engine::nextFrame();
            continue;
        }
        _voiceBusy = true;
        // A copy, because the erase below destroys the queue's element.
        const NextVoice next = _voicesQueue.front();
        _voicesQueue.erase(_voicesQueue.begin());
        // Lowered once a new voice is taken, so a kill aimed at earlier voices does not cancel
        // this one.
        _currentVoiceKilled = false;
        float timer = next.delay;
        while (timer > 0 && !_currentVoiceKilled) {
            // Scaled time: the delay stands still while the game is stopped.
            timer -= engine().time().deltaTime;
            co_await engine::nextFrame();
        }
        if (_currentVoiceKilled) {
            // Goes on to the next queued voice in the same frame. This cannot spin, as each pass
            // has taken an entry out.
            _voiceBusy = false;
            continue;
        }
        // With the folder "en", the voice "hello" comes from "Voices/en/hello"; without a folder
        // it comes from "Voices/hello".
        const std::string path =
            languageFolder.empty() ? "Voices/" + next.name : "Voices/" + languageFolder + "/" + next.name;
        auto request = LoadClipAsync(path);
        while (!request->isDone()) co_await engine::nextFrame();
        // Killed while loading: no source exists yet, so there is nothing to clean up.
        if (_currentVoiceKilled) {
            _voiceBusy = false;
            continue;
        }
        AudioSource* source = CreateSource("Voice: " + next.name, voiceAudioMixerGroup);
        // The entity is held separately from the source, so it can still be destroyed after
        // `_currentVoiceSource` is reset, and reads as null if it has gone already.
        engine::Ref<engine::Entity> voice = &source->entity();
        _currentVoiceSource = source;
        source->setPriority(kVoicePriority);
        source->setMute(Settings(Channel::VOICE).muted);
        source->setVolume(SourceVolume(Channel::VOICE));
        // Voices freeze with the global pause, unlike music.
        source->setIgnoreListenerPause(false);
        source->setClip(request->asset());
        source->play();
        while (_currentVoiceSource && _currentVoiceSource->isPlaying()) {
            if (_currentVoiceKilled) {
                _currentVoiceSource->stop();
                break;
            }
            co_await engine::nextFrame();
        }
        _currentVoiceSource.reset();
        if (voice) engine().destroy(voice.get());
        // The channel stays busy for one more frame before the next voice is taken.
        co_await engine::nextFrame();
        _voiceBusy = false;
    }
}

}  // namespace game
