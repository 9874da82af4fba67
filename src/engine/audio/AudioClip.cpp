#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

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

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string_view bytes, std::string name, std::string& error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    int channels = 0, rate = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string_view id = bytes.substr(at, 4);
        uint32_t size = read32(bytes, at + 4);
        size_t body = at + 8;
        if (size > bytes.size() - body) {
            error = "chunk '" + std::string(id) + "' runs past the end of the file";
            return nullptr;
        }
        if (id == "fmt ") {
            if (size < 16) {
                error = "format chunk too short";
                return nullptr;
            }
            uint16_t format = read16(bytes, body);
            channels = read16(bytes, body + 2);
            rate = static_cast<int>(read32(bytes, body + 4));
            uint16_t bits = read16(bytes, body + 14);
            if (format != 1 || bits != 16) {
                error = "only 16-bit PCM is supported (format " + std::to_string(format) + ", " +
                        std::to_string(bits) + " bits)";
                return nullptr;
            }
            if (channels < 1 || channels > 2) {
                error = "only mono or stereo is supported (" + std::to_string(channels) + " channels)";
                return nullptr;
            }
            if (rate < 8000 || rate > 192000) {
                error = "sample rate " + std::to_string(rate) + " Hz is out of range";
                return nullptr;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return nullptr;
            }
            size_t frameBytes = 2u * static_cast<size_t>(channels);
            size_t count = (size / frameBytes) * static_cast<size_t>(channels);
            std::vector<int16_t> samples(count);
            for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(read16(bytes, body + 2 * i));
            return std::make_shared<AudioClip>(std::move(name), rate, channels, std::move(samples));
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1u);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return nullptr;
}

}  // namespace engine
