// The backend of headless runs and tests: renders nothing and opens no audio device.
#pragma once

#include "engine/audio/AudioBackend.h"

namespace engine {

/// Playback time still advances, by real frame time and holding exactly while paused, because the audio
/// system keeps it; this backend only has nothing to play it on.
class SilentAudioBackend final : public AudioBackend {
  public:
    const char* name() const override { return "silent"; }
    int channelCount() const override { return kAudioChannels; }
    void start(int, std::shared_ptr<const AudioClip>, double, bool) override {}
    void stop(int) override {}
    void setGain(int, float) override {}
    void setPaused(int, bool) override {}
    void setOutputSuspended(bool) override {}
};

}  // namespace engine
