// One engine frame of the audio system at its busiest: more sources playing than the output has channels,
// with one of them restarted every frame, so channels are handed out again by priority each frame.
#include <benchmark/benchmark.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace {

void BM_AudioFrameOverTheChannelLimit(benchmark::State& state) {
    engine::Engine engine;
    engine::Audio::install(engine, engine::AudioOutput::Silent);
    auto clip = std::make_shared<engine::AudioClip>("effect", 44100, 1, std::vector<int16_t>(44100, 0));
    std::vector<engine::AudioSource*> sources;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* s = engine.createEntity("source")->add<engine::AudioSource>();
        s->setClip(clip);
        s->setLoop(true);
        s->setPriority(i % 3 == 0 ? 64 : 128);
        s->play();
        sources.push_back(s);
    }
    engine.step(1 / 60.0);
    size_t next = 0;
    for (auto _ : state) {
        sources[next]->play();
        next = (next + 1) % sources.size();
        engine.step(1 / 60.0);
    }
}
BENCHMARK(BM_AudioFrameOverTheChannelLimit)->Arg(19)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
