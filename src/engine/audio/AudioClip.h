// A decoded sound: 16-bit PCM frames in memory, with its asset name and length. A long clip (a music track)
// may be decoded late: its length is read from the file's header at once, its samples only when something
// first asks for them, on whatever thread asks (the device's worker), so that no frame waits on the decode.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
  public:
    /// Reads the whole file again, for a clip decoded late; nothing when it cannot be read. May be called
    /// on any thread.
    using FileReader = std::function<std::optional<std::string>()>;

    /// A clip of `frames` interleaved `channels` (1 or 2) at `sampleRate` frames per second.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    /// Decodes a RIFF/WAVE file of 16-bit PCM, mono or stereo. On failure returns null and sets `error`
    /// to what is wrong with the file (the caller adds where it came from).
    static std::shared_ptr<AudioClip> fromWav(std::string_view bytes, std::string name, std::string& error);
    /// The same checks on `head`, the first bytes of a file of `fileSize` bytes that must reach past the data
    /// chunk's header, and a clip whose samples `read` brings in when first needed. A file that can no longer
    /// be read then plays as silence of the same length, with a log line.
    /// `path`, when given, is where a device may stream the file from instead of decoding it (`streamPath`).
    static std::shared_ptr<AudioClip> fromWavHead(std::string_view head, size_t fileSize, std::string name,
                                                  FileReader read, std::string& error, std::string path = "");

    /// Asset name: the file name without folder or extension ("pistol_shoot").
    const std::string& name() const { return name_; }
    /// Frames per second.
    int sampleRate() const { return sampleRate_; }
    /// 1 (mono) or 2 (stereo, left first).
    int channels() const { return channels_; }
    /// Number of frames (samples per channel), known before any decoding.
    size_t frameCount() const { return frames_; }
    /// Length in seconds.
    double length() const { return static_cast<double>(frameCount()) / sampleRate_; }
    /// The WAV file a device may stream this clip from, as SDL opens files; empty when there is none.
    const std::string& streamPath() const { return streamPath_; }
    /// True once the samples are in memory (always, unless the clip is decoded late).
    bool decoded() const { return decoded_.load(std::memory_order_acquire); }
    /// Interleaved samples, `frameCount() * channels()` of them. Decodes a late clip first, on the calling
    /// thread (other callers wait for it); safe from any thread.
    const std::vector<int16_t>& samples() const;

  private:
    AudioClip(std::string name, int sampleRate, int channels, size_t frames,
              std::function<std::vector<int16_t>()> decode);

    std::string name_;
    int sampleRate_;
    int channels_;
    size_t frames_;
    std::string streamPath_;
    mutable std::vector<int16_t> samples_;
    mutable std::function<std::vector<int16_t>()> decode_;
    mutable std::once_flag once_;
    mutable std::atomic<bool> decoded_{true};
};

}  // namespace engine
