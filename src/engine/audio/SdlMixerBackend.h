// The backend of the windowed game: the sound device through SDL2_mixer, one mixer channel per channel,
// summed in 32-bit float and passed through the master bus (headroom and limiter) on its way out.
//
// A long clip (a music track) with a file behind it streams from that file through SDL_mixer's music player,
// one at a time, so it is neither decoded nor held in memory. Another long clip playing meanwhile is decoded
// and converted to the device's format on a worker thread, so the frame that starts it does not wait; it is
// heard from the next frame that finds it ready, at the place it has reached by then.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/MasterBus.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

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
    void update() override;

  private:
    /// A clip being readied for the device on a worker: decoded when it is decoded late, then converted.
    struct Preparation {
        std::thread worker;
        std::atomic<bool> done{false};
        /// Written by the worker until `done`.
        std::vector<unsigned char> pcm;
        bool ok = false;
    };
    /// What one mixer channel plays: the clip converted to the device's format, and the chunk over it.
    struct Channel {
        std::shared_ptr<const AudioClip> clip;
        std::vector<unsigned char> pcm;
        Mix_Chunk* chunk = nullptr;
        /// While the clip is readied: where it is to start (seconds into it, not counting the time since
        /// `runningSince`), whether it loops, whether it is held.
        std::unique_ptr<Preparation> preparing;
        double offsetSeconds = 0;
        bool loop = false;
        bool paused = false;
        /// Performance counter from which the wait counts as played; 0 while held.
        unsigned long long runningSince = 0;
    };
    SdlMixerBackend(int rate, unsigned short format, int channels);
    void release(Channel& c);
    /// Converts `clip` to the device's format; safe on any thread.
    static bool convert(const AudioClip& clip, int rate, unsigned short format, int channels,
                        std::vector<unsigned char>& out);
    /// Starts channel `index` on its converted clip at its offset.
    void play(int index, Channel& c);
    /// Streams `c`'s clip from its file on channel `index`; false when it cannot (the music player is taken,
    /// or the file does not open).
    bool stream(int index, Channel& c);
    /// Seconds the channel has been running since `runningSince`.
    static double runningFor(const Channel& c);

    int rate_;
    unsigned short format_;
    int deviceChannels_;
    std::vector<Channel> channels_;
    /// The track streaming through SDL_mixer's music player and the channel it plays on (-1: none).
    Mix_Music* music_ = nullptr;
    int musicChannel_ = -1;
    /// Preparations whose channel moved on before they finished; joined once done.
    std::vector<std::unique_ptr<Preparation>> abandoned_;
    /// Read and written by the audio thread only, from `open` until the destructor unhooks it.
    std::unique_ptr<MasterBus> bus_;
};

}  // namespace engine
