/*
 * Turns RIFF/WAVE bytes into clips, either at once or in two steps. The chunk walk fills a
 * WavLayout from headers alone, and decodeSamples then copies the samples which that layout points
 * at. fromWav does both on the complete bytes; fromWavHead parses the head and packs the second
 * step into a closure that samples() runs on first use. Since that closure applies the old layout
 * to freshly read bytes, it first insists on an unchanged file size.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

// Builds the value little-endian byte by byte, so host byte order and alignment do not matter. The
// unsigned char casts keep bytes from 0x80 up from sign-extending over the higher ones. The caller
// makes sure that at + 3 lies inside `b`. Bytes 44 AC 00 00 give 44100.
uint32_t read32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint16_t read16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                         << 8);
}

/// Where the samples of a WAV file lie and what they are.
struct WavLayout {
    int channels = 0, rate = 0;
    // The offset counts from the start of the file, not of the chunk; sampleCount counts single
    // values over both channels, so one second of stereo at 44100 Hz is 88200.
    size_t dataOffset = 0, sampleCount = 0;
};

/// Walks the chunks of `head`, the first bytes of a file of `fileSize` bytes, up to the data chunk's header.
bool parseWav(std::string_view head, size_t fileSize, WavLayout& out, std::string& error) {
    if (head.size() < 12 || head.substr(0, 4) != "RIFF" || head.substr(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= head.size()) {
        std::string_view id = head.substr(at, 4);
        uint32_t size = read32(head, at + 4);
        size_t body = at + 8;
        // Comparing with what is left after `body` avoids the overflow that body + size could
        // have. The subtraction cannot wrap as long as the head is no longer than the file,
        // because the loop condition puts `body` inside the head.
        if (size > fileSize - body) {
            error = "chunk '" + std::string(id) + "' runs past the end of the file";
            return false;
        }
        if (id == "fmt ") {
            // Longer format chunks pass, but the 16 bytes read below must all lie in the head, not
            // just in the file.
            if (size < 16 || body + 16 > head.size()) {
                error = "format chunk too short";
                return false;
            }
            uint16_t format = read16(head, body);
            out.channels = read16(head, body + 2);
            out.rate = static_cast<int>(read32(head, body + 4));
            uint16_t bits = read16(head, body + 14);
            if (format != 1 || bits != 16) {
                error = "only 16-bit PCM is supported (format " + std::to_string(format) + ", " +
                        std::to_string(bits) + " bits)";
                return false;
            }
            if (out.channels < 1 || out.channels > 2) {
                error = "only mono or stereo is supported (" + std::to_string(out.channels) + " channels)";
                return false;
            }
            if (out.rate < 8000 || out.rate > 192000) {
                error = "sample rate " + std::to_string(out.rate) + " Hz is out of range";
                return false;
            }
            haveFormat = true;
        } else if (id == "data") {
            // The frame size needs the channel count; without a format chunk it would be 0 and the
            // division below would fail.
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return false;
            }
            size_t frameBytes = 2u * static_cast<size_t>(out.channels);
            out.dataOffset = body;
            // Whole frames only: 10 bytes of stereo data at 4 bytes a frame make 2 frames, so 4
            // samples, and the last 2 bytes are dropped.
            out.sampleCount = (size / frameBytes) * static_cast<size_t>(out.channels);
            return true;
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1u);
    }
    // Room for another chunk header in the file means that the walk stopped because the head
    // ended. With fromWav head and file are the same size, so that message cannot occur there.
    error = at + 8 <= fileSize ? "the data chunk is too far into the file"
            : haveFormat       ? "no data chunk"
                               : "no format chunk";
    return false;
}

std::vector<int16_t> decodeSamples(std::string_view bytes, const WavLayout& layout) {
    std::vector<int16_t> samples(layout.sampleCount);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(read16(bytes, layout.dataOffset + 2 * i));
    return samples;
}

}  // namespace

// `channels` must not be 0, as it divides here. decoded_ keeps its default of true, so samples()
// returns the vector directly.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      frames_(samples.size() / static_cast<size_t>(channels)),
      samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, size_t frames,
                     std::function<std::vector<int16_t>()> decode)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      frames_(frames),
      decode_(std::move(decode)),
      decoded_(false) {}

const std::vector<int16_t>& AudioClip::samples() const {
    if (!decoded()) {
        // Callers that arrive during the decode wait here. The release store pairs with the
        // acquire load in decoded(), so a thread that sees true also sees the filled vector.
        // Clearing decode_ frees whatever the closure captured.
        std::call_once(once_, [this] {
            samples_ = decode_();
            decode_ = nullptr;
            decoded_.store(true, std::memory_order_release);
        });
    }
    return samples_;
}

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string_view bytes, std::string name, std::string& error) {
    WavLayout layout;
    if (!parseWav(bytes, bytes.size(), layout, error)) return nullptr;
    return std::make_shared<AudioClip>(std::move(name), layout.rate, layout.channels,
                                       decodeSamples(bytes, layout));
}

std::shared_ptr<AudioClip> AudioClip::fromWavHead(std::string_view head, size_t fileSize, std::string name,
                                                  FileReader read, std::string& error, std::string path) {
    WavLayout layout;
    if (!parseWav(head, fileSize, layout, error)) return nullptr;
    const size_t frames = layout.sampleCount / static_cast<size_t>(layout.channels);
    // `name` is captured by copy because the original is moved into the clip further down.
    auto decode = [layout, fileSize, name, read = std::move(read)]() -> std::vector<int16_t> {
        std::optional<std::string> bytes = read();
        // With another size the layout's offsets could point past the end of the bytes. The
        // silence has the layout's sample count, so frameCount() stays true.
        if (!bytes || bytes->size() != fileSize) {
            Log::error("audio clip " + name +
                       ": the file changed or went away since it was opened; it plays as silence");
            return std::vector<int16_t>(layout.sampleCount, 0);
        }
        return decodeSamples(*bytes, layout);
    };
    // The constructor is private, which std::make_shared cannot call.
    std::shared_ptr<AudioClip> clip(
        new AudioClip(std::move(name), layout.rate, layout.channels, frames, std::move(decode)));
    clip->streamPath_ = std::move(path);
    return clip;
}

}  // namespace engine
