/*
 * Runs the bookkeeping between playing sources and a fixed set of backend channels. Sources keep
 * their own play state and register here by plain pointer, while each channel remembers its owner
 * and what the backend was last told. At the start of a frame the play positions move on, whether
 * or not a source is heard; at the end channels are shared out again and only differences go to
 * the backend. A source that lost its channel can therefore come back later at the right place.
 * Installing also registers the clip and mixer loaders.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Clips longer than this (about six seconds of stereo, a music track) are streamed by the device, or decoded
// when first played on its worker: their headers alone give their length. The effects are far shorter.
constexpr size_t kDecodeLateFrom = 1u << 20;
// Enough of a WAV file to reach its data chunk, past the format and any list of tags before it.
constexpr size_t kWavHeadBytes = 4096;

void addLoaders(Resources& resources) {
    resources.addLoader<AudioClip>(
        {".wav"}, [](const std::string& fullPath, Resources& r) -> std::shared_ptr<AudioClip> {
            auto head = r.readFileHead(fullPath, kWavHeadBytes);
            if (!head) {
                Log::error("audio clip " + fullPath + ": cannot read the file");
                return nullptr;
            }
            std::string error, name = std::filesystem::path(fullPath).stem().string();
            std::shared_ptr<AudioClip> clip;
            // The second value is the whole file's size, the first only its opening bytes. A 3 MiB
            // file is described from its header and gets a callback that reads it later; the
            // callback holds copies of the reader and the path, so it can run after this loader
            // has returned.
            if (head->second > kDecodeLateFrom) {
                clip = AudioClip::fromWavHead(
                    head->first, head->second, std::move(name),
                    [reader = r.reader(), fullPath] { return reader(fullPath); }, error, fullPath);
            } else {
                std::optional<std::string> bytes;
                // A file of 4096 bytes or fewer is already complete in the head, so it is not read
                // twice.
                if (head->second <= head->first.size())
                    bytes = std::move(head->first);
                else
                    bytes = r.readFile(fullPath);
                if (bytes)
                    clip = AudioClip::fromWav(*bytes, std::move(name), error);
                else
                    error = "cannot read the file";
            }
            if (!clip) Log::error("audio clip " + fullPath + ": " + error);
            return clip;
        });
    resources.addLoader<AudioMixer>(
        {".mixer.json"}, [](const std::string& fullPath, Resources& r) -> std::shared_ptr<AudioMixer> {
            auto text = r.readFile(fullPath);
            if (!text) {
                Log::error("audio mixer " + fullPath + ": cannot read the file");
                return nullptr;
            }
            std::vector<std::string> errors;
            auto mixer = AudioMixer::fromJson(*text, fullPath, errors);
            // Problems are logged even when a mixer comes back, so one can load and still report
            // errors.
            for (const std::string& e : errors) Log::error(e);
            return mixer;
        });
}

}  // namespace

// The backend must not be null: its channel count fixes the number of channels for good. backend_
// is declared before channels_, so it is already set when it is asked.
Audio::Audio(std::unique_ptr<AudioBackend> backend)
    : backend_(std::move(backend)), channels_(static_cast<size_t>(backend_->channelCount())) {}

Audio::~Audio() {
    // Sources may outlive the system; clearing their pointer keeps them from reaching a destroyed
    // one.
    for (AudioSource* s : sources_) s->audio_ = nullptr;
}

Audio& Audio::install(Engine& engine, AudioOutput output) {
    if (Audio* existing = engine.findSystem<Audio>()) {
        Log::warning(std::string("audio: already installed with the ") + existing->backend().name() +
                     " output; keeping it");
        return *existing;
    }
    std::unique_ptr<AudioBackend> backend;
    if (output == AudioOutput::Device) {
        std::string error;
        backend = SdlMixerBackend::open(error);
        if (!backend) Log::warning("audio: no sound device (" + error + "); the game plays silently");
    }
    if (!backend) backend = std::make_unique<SilentAudioBackend>();
    addLoaders(engine.resources());
    return engine.addSystem<Audio>(std::move(backend));
}

Audio& Audio::in(Engine& engine) {
    if (Audio* existing = engine.findSystem<Audio>()) return *existing;
    return install(engine, AudioOutput::Silent);
}

std::vector<AudioSource*> Audio::playingSources() const {
    std::vector<AudioSource*> out;
    for (AudioSource* s : sources_)
        if (s->playing_ && s->isAlive()) out.push_back(s);
    // sources_ is in order of attachment, so the start order has to come from the play serials.
    std::sort(out.begin(), out.end(),
              [](const AudioSource* a, const AudioSource* b) { return a->playSerial_ < b->playSerial_; });
    return out;
}

void Audio::attach(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void Audio::detach(AudioSource& source) {
    // Release first, or the channel would keep an owner pointer to a source no longer listed.
    release(source);
    std::erase(sources_, &source);
}

void Audio::release(AudioSource& source) {
    if (source.channel_ < 0) return;
    backend_->stop(source.channel_);
    channels_[static_cast<size_t>(source.channel_)] = Channel{};
    source.channel_ = -1;
}

bool Audio::held(const AudioSource& source) const { return pause_ && !source.ignoreListenerPause_; }

// Multiplies source, global and every group volume up the parent chain, and clamps only the
// result: 0.5 * 0.8 with a group at 0.5 gives 0.2, and a source at 2.0 under a group at 0.25 still
// gives 0.5.
float Audio::gainOf(const AudioSource& source) const {
    if (source.mute_) return 0.0f;
    float gain = source.volume_ * volume_;
    for (const AudioMixerGroup* g = source.output_.get(); g; g = g->parent()) gain *= g->volume();
    return std::clamp(gain, 0.0f, 1.0f);
}

void Audio::beginFrame(Engine& engine) {
    const double dt = engine.time().unscaledDeltaTime;
    for (AudioSource* s : sources_) {
        if (!s->playing_ || held(*s)) continue;
        const double length = s->clip_ ? s->clip_->length() : 0.0;
        s->time_ += dt;
        if (s->time_ < length) continue;
        if (s->loop_ && length > 0) {
            // Keeps the overshoot so a loop stays in time: at length 2.0, a position of 2.15
            // becomes 0.15. Without a clip the length is 0, so even a looping source ends below.
            s->time_ = std::fmod(s->time_, length);
        } else {
            s->playing_ = false;
            s->time_ = 0;
        }
    }
}

void Audio::assignChannels() {
    // Everything that plays competes; the output keeps the most important, then those already sounding
    // (so that an equal newcomer does not cut one off), then the oldest.
    std::vector<AudioSource*> wanted;
    for (AudioSource* s : sources_) {
        // Stopped or dead sources give up their channels before any are handed out.
        if (s->playing_ && s->isAlive())
            wanted.push_back(s);
        else
            release(*s);
    }
    std::stable_sort(wanted.begin(), wanted.end(), [](const AudioSource* a, const AudioSource* b) {
        // The lower number is the more important.
        if (a->priority_ != b->priority_) return a->priority_ < b->priority_;
        if ((a->channel_ >= 0) != (b->channel_ >= 0)) return a->channel_ >= 0;
        return a->playSerial_ < b->playSerial_;
    });
    const size_t heard = std::min(wanted.size(), channels_.size());
    // The losers stay playing and only lose their channel, so they compete again next frame.
    for (size_t i = heard; i < wanted.size(); ++i) release(*wanted[i]);
    for (size_t i = 0; i < heard; ++i) {
        AudioSource& s = *wanted[i];
        if (s.channel_ >= 0) continue;
        // The search cannot fail: every owned channel now belongs to one of the heard sources, and
        // these are no more than the channels. With 8 channels and 3 already held, at most 5
        // sources come here.
        auto freeChannel =
            std::find_if(channels_.begin(), channels_.end(), [](const Channel& c) { return !c.owner; });
        freeChannel->owner = &s;
        s.channel_ = static_cast<int>(freeChannel - channels_.begin());
    }
}

void Audio::endFrame(Engine&) {
    assignChannels();
    for (size_t i = 0; i < channels_.size(); ++i) {
        Channel& c = channels_[i];
        if (!c.owner) continue;
        const AudioSource& s = *c.owner;
        const int index = static_cast<int>(i);
        // A different serial means a new owner or the same source played again; both start at the
        // source's current position. The gain of -1 lies outside gainOf's range, so the real gain
        // is sent right after, and a held source is paused at once.
        if (c.serial != s.playSerial_) {
            backend_->start(index, s.clip_, s.time_, s.loop_);
            c.serial = s.playSerial_;
            c.gain = -1;
            c.paused = false;
        }
        if (float gain = gainOf(s); gain != c.gain) {
            backend_->setGain(index, gain);
            c.gain = gain;
        }
        if (bool paused = held(s); paused != c.paused) {
            backend_->setPaused(index, paused);
            c.paused = paused;
        }
    }
    backend_->update();
}

// Leaves pause_ and the play positions alone, so the game's own pause is unchanged on return.
void Audio::applicationPause(Engine&, bool paused) { backend_->setOutputSuspended(paused); }

}  // namespace engine
