/*
 * Plays clips through SDL_mixer along one of two routes that start() picks. A clip with a stream
 * path goes to the single music slot if that is free; otherwise its samples are converted to the
 * device format and wrapped as a chunk. Long or undecoded clips convert on a worker, and update()
 * collects the result and moves the start offset on by the time that passed. Workers whose channel
 * was reused wait in abandoned_ until they finish. The master bus processes the summed mix in the
 * post-mix callback.
 */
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
/// Clips longer than this many frames (two seconds at the device rate) are readied on a worker; shorter ones
/// convert within a fraction of a millisecond.
constexpr size_t kPrepareOnWorkerFrom = 2 * 44100;
/// A page has no threads to spare (the web build has none): there everything is readied at once.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWorkers = false;
#else
constexpr bool kWorkers = true;
#endif
/// The mix is summed in float, where SDL_mixer does not clamp, so that the master bus sees the true peaks;
/// a 16-bit mix would already be clipped at every channel added before the bus could do anything.
constexpr Uint16 kMixFormat = AUDIO_F32SYS;

// SDL_mixer calls this on the audio thread with the finished mix. The cast to float relies on
// open() refusing other sample formats. 8192 bytes of stereo are 1024 frames.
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
    // The device may differ from the request, so the real rate and channel count are read back,
    // and both the bus and the conversions use them.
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
    for (Channel& c : channels_)
        if (c.preparing) abandoned_.push_back(std::move(c.preparing));
    // Destroying a joinable std::thread ends the program, so shutdown waits for each worker, even
    // one in the middle of a long conversion.
    for (auto& p : abandoned_) p->worker.join();
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    // Taken under the device's lock: once it returns, the audio thread no longer reaches the bus.
    Mix_SetPostMix(nullptr, nullptr);
    for (Channel& c : channels_) release(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The index comes from the address of `c`, which must therefore be an element of channels_. The
// chunk goes before the buffer it points into, and a running worker is set aside instead of waited
// for.
void SdlMixerBackend::release(Channel& c) {
    if (musicChannel_ == static_cast<int>(&c - channels_.data())) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
        musicChannel_ = -1;
    }
    if (c.chunk) Mix_FreeChunk(c.chunk);  // a chunk over our own buffer: frees the header only
    c.chunk = nullptr;
    c.pcm.clear();
    c.clip.reset();
    if (c.preparing) abandoned_.push_back(std::move(c.preparing));
}

bool SdlMixerBackend::convert(const AudioClip& clip, int rate, unsigned short format, int channels,
                              std::vector<unsigned char>& out) {
    // For a clip decoded late, samples() reads and decodes the file right here, which is why such
    // clips take the worker route.
    const size_t bytes = clip.samples().size() * sizeof(int16_t);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()), clip.sampleRate(), format,
                          static_cast<Uint8>(channels), rate) < 0)
        return false;
    // SDL converts in place, so the buffer must hold the largest intermediate size from the start.
    // Mono 16-bit to stereo float at the same rate needs four times the source bytes.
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
    // Comes before stream(), so a channel that held the music slot frees it and can take it again.
    release(c);
    c.clip = std::move(clip);
    c.offsetSeconds = offsetSeconds;
    c.loop = loop;
    c.paused = false;
    if (stream(channel, c)) return;
    if (!kWorkers || (c.clip->decoded() && c.clip->frameCount() < kPrepareOnWorkerFrom)) {
        if (convert(*c.clip, rate_, format_, deviceChannels_, c.pcm)) play(channel, c);
        return;
    }
    auto prep = std::make_unique<Preparation>();
    Preparation* p = prep.get();
    // The thread gets copies and its own Preparation, not the channel or the backend, so the
    // channel can be reused meanwhile. Moving the unique_ptr leaves `p` valid. The release store
    // publishes `ok` and `pcm` to the thread that sees `done`.
    p->worker = std::thread([p, clip = c.clip, rate = rate_, format = format_, channels = deviceChannels_] {
        p->ok = convert(*clip, rate, format, channels, p->pcm);
        p->done.store(true, std::memory_order_release);
    });
    c.preparing = std::move(prep);
    c.runningSince = SDL_GetPerformanceCounter();
}

// Returns false when the clip has no path, the slot is taken or SDL_mixer refuses; start() then
// decodes the clip. A loop wraps its offset first: 70 s into a 30 s track seeks to 10 s.
bool SdlMixerBackend::stream(int index, Channel& c) {
    if (c.clip->streamPath().empty() || musicChannel_ >= 0) return false;
    music_ = Mix_LoadMUS(c.clip->streamPath().c_str());
    double length = c.clip->length();
    double offset = c.loop && length > 0 ? std::fmod(c.offsetSeconds, length) : c.offsetSeconds;
    // Mix_PlayMusic counts plays, so 1 means once; Mix_PlayChannel in play() counts repeats, so
    // there 0 means once.
    if (!music_ || Mix_PlayMusic(music_, c.loop ? -1 : 1) != 0 ||
        (offset > 0 && Mix_SetMusicPosition(offset) != 0)) {
        Log::warning("audio: cannot stream " + c.clip->streamPath() + " (" + Mix_GetError() +
                     "); decoding it");
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
        return false;
    }
    musicChannel_ = index;
    return true;
}

// A runningSince of 0 means that the clock stands still because the channel is paused.
double SdlMixerBackend::runningFor(const Channel& c) {
    if (c.runningSince == 0) return 0;
    return static_cast<double>(SDL_GetPerformanceCounter() - c.runningSince) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Expects c.pcm in the device format and c.clip set. A loop wraps its offset, so 25 s into a 10 s
// clip starts at 5 s, while a clip played once stays silent when its end has passed.
void SdlMixerBackend::play(int index, Channel& c) {
    if (c.pcm.empty()) return;
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format_) / 8 * deviceChannels_);
    const size_t frames = c.pcm.size() / frameBytes;
    double offset = c.offsetSeconds;
    if (c.loop && c.clip->length() > 0) offset = std::fmod(offset, c.clip->length());
    if (!c.loop && offset >= c.clip->length()) return;  // over while it was readied
    // Stops at the last frame, so rounding in the rate conversion cannot leave an empty chunk.
    size_t offsetFrames = std::min(frames - 1, static_cast<size_t>(std::max(0.0, offset) * rate_));
    size_t offsetBytes = offsetFrames * frameBytes;
    if (c.loop && offsetBytes > 0) {
        // SDL_mixer loops a chunk from its first byte: start the rotated loop at the offset instead.
        std::rotate(c.pcm.begin(), c.pcm.begin() + static_cast<std::ptrdiff_t>(offsetBytes), c.pcm.end());
        offsetBytes = 0;
    }
    // The chunk points into c.pcm without copying, so that vector must not change until release()
    // has freed the chunk.
    c.chunk = Mix_QuickLoad_RAW(c.pcm.data() + offsetBytes, static_cast<Uint32>(c.pcm.size() - offsetBytes));
    if (!c.chunk) return;
    Mix_PlayChannel(index, c.chunk, c.loop ? -1 : 0);
    // Applies a pause that arrived while the clip was being readied, when the mixer channel had
    // nothing to hold.
    if (c.paused) Mix_Pause(index);
}

void SdlMixerBackend::update() {
    for (size_t i = 0; i < channels_.size(); ++i) {
        Channel& c = channels_[i];
        if (!c.preparing || !c.preparing->done.load(std::memory_order_acquire)) continue;
        c.preparing->worker.join();
        bool ok = c.preparing->ok;
        c.pcm = std::move(c.preparing->pcm);
        c.preparing.reset();
        // Catches up with the audio system's clock: a clip started at 0 that took 0.3 s to ready
        // begins 0.3 s in.
        c.offsetSeconds += runningFor(c);
        if (ok) play(static_cast<int>(i), c);
    }
    // Workers still busy stay for a later frame, so that neither start() nor stop() has to wait
    // for them.
    std::erase_if(abandoned_, [](std::unique_ptr<Preparation>& p) {
        if (!p->done.load(std::memory_order_acquire)) return false;
        p->worker.join();
        return true;
    });
}

void SdlMixerBackend::stop(int channel) {
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return;
    // Halting comes first because the audio thread may still be reading the buffer that release()
    // clears.
    Mix_HaltChannel(channel);
    release(channels_[static_cast<size_t>(channel)]);
}

void SdlMixerBackend::setGain(int channel, float gain) {
    // SDL_mixer volumes are whole steps from 0 to MIX_MAX_VOLUME (128): a gain of 0.5 gives 64,
    // and gains above 1 stay at 128.
    const int volume = static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    if (channel == musicChannel_)
        Mix_VolumeMusic(volume);
    else
        Mix_Volume(channel, volume);
}

void SdlMixerBackend::setPaused(int channel, bool paused) {
    if (channel >= 0 && channel < static_cast<int>(channels_.size())) {
        Channel& c = channels_[static_cast<size_t>(channel)];
        // Only unpaused time counts towards the offset of a clip being readied. Running 0.3 s,
        // paused for 2 s, then running 0.1 s moves the start on by 0.4 s.
        if (c.preparing && paused != c.paused) {
            c.offsetSeconds += runningFor(c);
            c.runningSince = paused ? 0 : SDL_GetPerformanceCounter();
        }
        c.paused = paused;
    }
    if (channel == musicChannel_) {
        if (paused)
            Mix_PauseMusic();
        else
            Mix_ResumeMusic();
        return;
    }
    if (paused)
        Mix_Pause(channel);
    else
        Mix_Resume(channel);
}

void SdlMixerBackend::setOutputSuspended(bool suspended) { SDL_PauseAudio(suspended ? 1 : 0); }

}  // namespace engine
