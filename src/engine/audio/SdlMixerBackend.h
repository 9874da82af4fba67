// The backend of the windowed game: the sound device through SDL2_mixer, one mixer channel per channel,
// summed in 32-bit float and passed through the master bus (headroom and limiter) on its way out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/MasterBus.h"

struct Mix_Chunk;

namespace engine {

class SdlMixerBackend final : public AudioBackend {
  public:
    /// Opens the default sound device and logs what it opened; null with the reason in `error` when there is
    /// none.
    static std::unique_ptr<SdlMixerBackend> open(std::string& error);
    /// Stops every channel and closes the device.
    ~SdlMixerBackend() override;

    const char* name() const override { return "SDL_mixer"; }
    int channelCount() const override { return kAudioChannels; }
    void start(int channel, std::shared_ptr<const AudioClip> clip, double offsetSeconds, bool loop) override;
    void stop(int channel) override;
    void setGain(int channel, float gain) override;
    void setPaused(int channel, bool paused) override;
    void setOutputSuspended(bool suspended) override;

  private:
    /// What one mixer channel plays: the clip converted to the device's format, and the chunk over it.
    struct Channel {
        std::shared_ptr<const AudioClip> clip;
        std::vector<unsigned char> pcm;
        Mix_Chunk* chunk = nullptr;
    };
    SdlMixerBackend(int rate, unsigned short format, int channels);
    void release(Channel& c);
    bool convert(const AudioClip& clip, std::vector<unsigned char>& out) const;

    int rate_;
    unsigned short format_;
    int deviceChannels_;
    std::vector<Channel> channels_;
    /// Read and written by the audio thread only, from `open` until the destructor unhooks it.
    std::unique_ptr<MasterBus> bus_;
};

}  // namespace engine
