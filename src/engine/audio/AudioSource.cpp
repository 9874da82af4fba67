/*
 * Keeps the playback state of one source without touching the output itself: play() and stop()
 * just set fields, which Audio can read as a friend. The source attaches itself to Audio on first
 * need and detaches when destroyed.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"

namespace engine {

void AudioSource::registerType() {
    TypeBuilder<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip_)
        .field("volume", &AudioSource::volume_)
        .field("mute", &AudioSource::mute_)
        .field("loop", &AudioSource::loop_)
        .customField("priority",
                     [](AudioSource& s, const Json& j, LoadContext& ctx) {
                         // Going through setPriority applies the clamp to content as well, so 300
                         // becomes 256.
                         int p = s.priority_;
                         readField(j, p, ctx);
                         s.setPriority(p);
                     })
        .field("outputAudioMixerGroup", &AudioSource::output_)
        .field("ignoreListenerPause", &AudioSource::ignoreListenerPause_);
}

// audio_ doubles as the mark of being attached, so repeated calls attach once, and play() works
// even before awake().
Audio& AudioSource::audio() {
    if (!audio_) {
        audio_ = &Audio::in(engine());
        audio_->attach(*this);
    }
    return *audio_;
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    stop();
    clip_ = std::move(clip);
}

void AudioSource::setPriority(int priority) { priority_ = std::clamp(priority, 0, 256); }

void AudioSource::play() {
    Audio& a = audio();
    time_ = 0;
    playing_ = clip_ != nullptr;
    // A second play() in the same frame leaves the other fields looking alike; the new serial
    // tells the two starts apart.
    playSerial_ = a.nextSerial_++;
}

void AudioSource::stop() {
    playing_ = false;
    time_ = 0;
}

void AudioSource::awake() { audio(); }

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    if (audio_) audio_->detach(*this);
    audio_ = nullptr;
}

}  // namespace engine
