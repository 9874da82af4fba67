// The output that the audio system drives: a fixed set of channels, each sounding at most one clip.
//
// The audio system keeps the authoritative playback state (what plays, where it is, paused or not) and
// tells the backend only what to render, so every backend, silent or not, reports the same playback.
#pragma once

#include <memory>

namespace engine {

class AudioClip;

/// Channels of the game's output: 17 for effects, one for the music and one for a voice.
inline constexpr int kAudioChannels = 19;

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    /// Short name for logs ("silent", "SDL_mixer").
    virtual const char* name() const = 0;
    /// Number of clips that can sound at once; channels are numbered from 0.
    virtual int channelCount() const = 0;
    /// Starts `clip` on `channel` at `offsetSeconds` into it, replacing whatever the channel played.
    /// The clip stays alive at least until the channel is stopped or restarted.
    virtual void start(int channel, std::shared_ptr<const AudioClip> clip, double offsetSeconds,
                       bool loop) = 0;
    /// Silences `channel`.
    virtual void stop(int channel) = 0;
    /// Linear gain of `channel` (source, groups and global volume multiplied; 0 when muted).
    virtual void setGain(int channel, float gain) = 0;
    /// Holds (true) or resumes `channel` where it is.
    virtual void setPaused(int channel, bool paused) = 0;
    /// Suspends (true) or resumes the whole output, while the application is in the background.
    virtual void setOutputSuspended(bool suspended) = 0;
    /// Called at the end of every frame, after that frame's commands: a backend that readies clips on a
    /// worker starts those that are ready here.
    virtual void update() {}
};

}  // namespace engine
