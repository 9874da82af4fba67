#include "engine/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

/// Device rate of every clip the game ships, so that nothing is resampled on the way out.
constexpr int kDeviceRate = 44100;
/// Frames per device buffer: about 23 ms at 44.1 kHz, short enough that a shot is heard with its frame.
constexpr int kDeviceBufferFrames = 1024;
/// The mix is summed in float, where SDL_mixer does not clamp, so that the master bus sees the true peaks;
/// a 16-bit mix would already be clipped at every channel added before the bus could do anything.
constexpr Uint16 kMixFormat = AUDIO_F32SYS;

void SDLCALL postMix(void* bus, Uint8* stream, int bytes) {
    auto* b = static_cast<MasterBus*>(bus);
    b->process(reinterpret_cast<float*>(stream),
               static_cast<size_t>(bytes) / sizeof(float) / static_cast<size_t>(b->channels()));
}

}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(kDeviceRate, kMixFormat, 2, kDeviceBufferFrames) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != kMixFormat) {
        error = "the mixer opened with sample format " + std::to_string(format) + " instead of 32-bit float";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kAudioChannels);
    std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend(rate, format, channels));
    Mix_SetPostMix(&postMix, backend->bus_.get());
    const MasterBusDef& bus = backend->bus_->def();
    const char* driver = SDL_GetCurrentAudioDriver();
    char line[200];
    std::snprintf(
        line, sizeof line,
        "audio: SDL_mixer on the '%s' driver, %d Hz, %d channels, 32-bit float; master bus headroom "
        "%.1f dB, limiter ceiling %.1f dBFS",
        driver ? driver : "unknown", rate, channels, 20 * std::log10(bus.headroom),
        20 * std::log10(bus.ceiling));
    Log::info(line);
    return backend;
}

SdlMixerBackend::SdlMixerBackend(int rate, unsigned short format, int channels)
    : rate_(rate),
      format_(format),
      deviceChannels_(channels),
      channels_(kAudioChannels),
      bus_(std::make_unique<MasterBus>(rate, channels)) {}

SdlMixerBackend::~SdlMixerBackend() {
    Mix_HaltChannel(-1);
    // Taken under the device's lock: once it returns, the audio thread no longer reaches the bus.
    Mix_SetPostMix(nullptr, nullptr);
    for (Channel& c : channels_) release(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerBackend::release(Channel& c) {
    if (c.chunk) Mix_FreeChunk(c.chunk);  // a chunk over our own buffer: frees the header only
    c.chunk = nullptr;
    c.pcm.clear();
    c.clip.reset();
}

bool SdlMixerBackend::convert(const AudioClip& clip, std::vector<unsigned char>& out) const {
    const size_t bytes = clip.samples().size() * sizeof(int16_t);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()), clip.sampleRate(), format_,
                          static_cast<Uint8>(deviceChannels_), rate_) < 0)
        return false;
    out.resize(std::max<size_t>(bytes, bytes * static_cast<size_t>(std::max(cvt.len_mult, 1))));
    std::memcpy(out.data(), clip.samples().data(), bytes);
    if (cvt.needed) {
        cvt.buf = out.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) return false;
        out.resize(static_cast<size_t>(cvt.len_cvt));
    } else {
        out.resize(bytes);
    }
    return true;
}

void SdlMixerBackend::start(int channel, std::shared_ptr<const AudioClip> clip, double offsetSeconds,
                            bool loop) {
    if (channel < 0 || channel >= static_cast<int>(channels_.size()) || !clip) return;
    Channel& c = channels_[static_cast<size_t>(channel)];
    Mix_HaltChannel(channel);
    release(c);
    if (!convert(*clip, c.pcm) || c.pcm.empty()) return;
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format_) / 8 * deviceChannels_);
    const size_t frames = c.pcm.size() / frameBytes;
    size_t offsetFrames = std::min(frames - 1, static_cast<size_t>(std::max(0.0, offsetSeconds) * rate_));
    size_t offsetBytes = offsetFrames * frameBytes;
    if (loop && offsetBytes > 0) {
        // SDL_mixer loops a chunk from its first byte: start the rotated loop at the offset instead.
        std::rotate(c.pcm.begin(), c.pcm.begin() + static_cast<std::ptrdiff_t>(offsetBytes), c.pcm.end());
        offsetBytes = 0;
    }
    c.clip = std::move(clip);
    c.chunk = Mix_QuickLoad_RAW(c.pcm.data() + offsetBytes, static_cast<Uint32>(c.pcm.size() - offsetBytes));
    if (c.chunk) Mix_PlayChannel(channel, c.chunk, loop ? -1 : 0);
}

void SdlMixerBackend::stop(int channel) {
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return;
    Mix_HaltChannel(channel);
    release(channels_[static_cast<size_t>(channel)]);
}

void SdlMixerBackend::setGain(int channel, float gain) {
    const float clamped = std::clamp(gain, 0.0f, 1.0f);
    Mix_Volume(channel, static_cast<int>(std::lround(clamped * MIX_MAX_VOLUME)));
}

void SdlMixerBackend::setPaused(int channel, bool paused) {
    if (paused)
        Mix_Pause(channel);
    else
        Mix_Resume(channel);
}

void SdlMixerBackend::setOutputSuspended(bool suspended) { SDL_PauseAudio(suspended ? 1 : 0); }

}  // namespace engine
