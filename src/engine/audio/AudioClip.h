// A decoded sound: 16-bit PCM frames in memory, with its asset name and length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
  public:
    /// A clip of `frames` interleaved `channels` (1 or 2) at `sampleRate` frames per second.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    /// Decodes a RIFF/WAVE file of 16-bit PCM, mono or stereo. On failure returns null and sets `error`
    /// to what is wrong with the file (the caller adds where it came from).
    static std::shared_ptr<AudioClip> fromWav(std::string_view bytes, std::string name, std::string& error);

    /// Asset name: the file name without folder or extension ("pistol_shoot").
    const std::string& name() const { return name_; }
    /// Frames per second.
    int sampleRate() const { return sampleRate_; }
    /// 1 (mono) or 2 (stereo, left first).
    int channels() const { return channels_; }
    /// Number of frames (samples per channel).
    size_t frameCount() const { return samples_.size() / static_cast<size_t>(channels_); }
    /// Length in seconds.
    double length() const { return static_cast<double>(frameCount()) / sampleRate_; }
    /// Interleaved samples, `frameCount() * channels()` of them.
    const std::vector<int16_t>& samples() const { return samples_; }

  private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<int16_t> samples_;
};

}  // namespace engine
