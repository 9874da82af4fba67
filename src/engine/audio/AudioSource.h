// A component that plays one clip: volume, mute, loop, priority, output group and whether the global
// pause holds it.
//
// A source never starts by itself; `play()` starts it from the beginning. Playback time advances by real
// frame time from the frame after `play()`, and stands still while the global pause is on unless the
// source ignores it. A clip that is not looping stops at its end and `isPlaying()` turns false in the
// first frame whose advance reaches the end. Disabling or destroying the source stops it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

namespace engine {

class Audio;
class AudioClip;
class AudioMixerGroup;

class AudioSource : public Component {
  public:
    /// Makes the class loadable from content as "AudioSource" with fields clip (a clip path), volume, mute,
    /// loop, priority, outputAudioMixerGroup ("<mixer path>/<group>") and ignoreListenerPause.
    static void registerType();

    /// The clip to play, or null (a source without a clip plays nothing).
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    /// Replaces the clip; a source that was playing stops.
    void setClip(std::shared_ptr<AudioClip> clip);
    /// Linear gain, 1 = as recorded; stored as given, heard clamped to 0..1 after the groups and global
    /// volume.
    float volume() const { return volume_; }
    void setVolume(float volume) { volume_ = volume; }
    /// A muted source plays on silently.
    bool mute() const { return mute_; }
    void setMute(bool mute) { mute_ = mute; }
    /// A looping source starts again at its clip's end instead of stopping.
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    /// 0 (most important) to 256; when more sources play than the output has channels, lower numbers are
    /// heard. Values outside 0..256 are clamped. Default 128.
    int priority() const { return priority_; }
    void setPriority(int priority);
    /// The mixer group the source plays into, or null for the plain output.
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return output_; }
    void setOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) { output_ = std::move(group); }
    /// True: the global pause does not hold this source.
    bool ignoreListenerPause() const { return ignoreListenerPause_; }
    void setIgnoreListenerPause(bool ignore) { ignoreListenerPause_ = ignore; }

    /// Starts the clip from its beginning (again, if it was playing). Without a clip nothing plays.
    void play();
    /// Stops and rewinds.
    void stop();
    /// True from `play()` until the clip ends or `stop()`; also while the global pause holds the source.
    bool isPlaying() const { return playing_; }
    /// Seconds into the clip.
    double time() const { return time_; }
    /// True while the source holds an output channel, i.e. is not outvoted by more important sources.
    bool isAudible() const { return channel_ >= 0; }

    void awake() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class Audio;
    Audio& audio();

    Audio* audio_ = nullptr;
    std::shared_ptr<AudioClip> clip_;
    std::shared_ptr<AudioMixerGroup> output_;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool loop_ = false;
    int priority_ = 128;
    bool ignoreListenerPause_ = false;

    bool playing_ = false;
    double time_ = 0;
    /// Output channel held, -1 when none.
    int channel_ = -1;
    /// Grows with every `play()`; tells the audio system to restart the channel.
    uint64_t playSerial_ = 0;
};

}  // namespace engine
