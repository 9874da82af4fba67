// The engine's audio system: every live audio source, the global pause and volume, and the output.
//
// Each frame it advances every playing source by the frame's real time (stage 1) and, at the end of the
// frame (stage 7), hands the output channels to the most important playing sources and tells the backend
// what to play, how loud, and what holds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/System.h"

namespace engine {

class AudioSource;
class Engine;

/// Where sound goes: nowhere (headless runs, tests) or the sound device.
enum class AudioOutput { Silent, Device };

class Audio final : public System {
  public:
    explicit Audio(std::unique_ptr<AudioBackend> backend);
    ~Audio() override;

    /// Adds the audio system to `engine` and teaches its resources to load clips (".wav") and mixers
    /// (".mixer.json"). `Device` opens the sound device and, when there is none, falls back to silence with
    /// one log line. Installing twice keeps the first system (and logs a warning).
    static Audio& install(Engine& engine, AudioOutput output);
    /// The engine's audio system, installed silent when the application installed none.
    static Audio& in(Engine& engine);

    /// The global pause: while on, every source that does not ignore it holds its place.
    bool pause() const { return pause_; }
    void setPause(bool pause) { pause_ = pause; }
    /// Global output gain, 1 = unchanged.
    float volume() const { return volume_; }
    void setVolume(float volume) { volume_ = volume; }
    /// The output in use.
    const AudioBackend& backend() const { return *backend_; }

    /// Sources that play now (held ones included), in the order they were started.
    std::vector<AudioSource*> playingSources() const;

    void beginFrame(Engine& engine) override;
    void endFrame(Engine& engine) override;
    void applicationPause(Engine& engine, bool paused) override;

  private:
    friend class AudioSource;
    struct Channel {
        AudioSource* owner = nullptr;
        uint64_t serial = 0;
        float gain = -1;
        bool paused = false;
    };
    void attach(AudioSource& source);
    void detach(AudioSource& source);
    void release(AudioSource& source);
    void assignChannels();
    bool held(const AudioSource& source) const;
    float gainOf(const AudioSource& source) const;

    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
    std::vector<Channel> channels_;
    bool pause_ = false;
    float volume_ = 1.0f;
    uint64_t nextSerial_ = 1;
};

}  // namespace engine
