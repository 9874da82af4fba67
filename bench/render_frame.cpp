// One drawn frame at 1280×720: 400 sprites of 16–48 px, one 100-point polyline and 30 labels whose
// textures are cached, through the whole render stage (sorting, batching, present), on the default
// accelerated renderer and on SDL's software fallback. Target: at most 2 ms with the default renderer.
// "waited" frames also read one pixel back, so each iteration includes the renderer finishing the frame
// (latency); the others measure frames presented one after another (throughput).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextCache.h"

namespace {

using namespace engine;

// Thirty labels over the world, drawn from the text cache as the UI's labels are.
class LabelLayer : public RenderLayer {
  public:
    explicit LabelLayer(SDL_Renderer* renderer) : text_(renderer) {}
    void drawLayer(Engine&, DrawBatch& batch, int, int) override {
        for (int i = 0; i < 30; ++i) {
            const TextCache::Entry& e = text_.get("Label " + std::to_string(i), 28, i % 2 == 0);
            float x = 40.0f + static_cast<float>(i % 6) * 210.0f,
                  y = 40.0f + static_cast<float>(i / 6) * 130.0f;
            float w = static_cast<float>(e.width), h = static_cast<float>(e.height);
            Vec2 q[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            batch.texture(e.texture, q, {1, 1, 1, 1});
        }
    }
    TextCache& text() { return text_; }

  private:
    TextCache text_;
};

void BM_RenderFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    bool software = state.range(0) != 0;
    bool waited = state.range(1) != 0;
    RenderWindow window;
    RenderWindowDef def;
    def.hidden = true;
    def.software = software;
    if (!window.open(def)) {
        state.SkipWithError("no window");
        return;
    }
    state.SetLabel(window.rendererName());
    {
        Engine engine;
        auto& render = engine.addSystem<RenderSystem>(window.renderer());
        LabelLayer labels(window.renderer());
        render.addLayer(&labels, 0);
        render.loadAtlas(std::string(SLOWSHOT_CONTENT_DIR) + "/sprites.json");
        engine.createEntity("Camera")->add<Camera>();

        const char* names[] = {"coin",  "bulletIcon", "levelYellow01", "metalBall",
                               "blood", "crate",      "iconStar",      "ticket"};
        for (int i = 0; i < 400; ++i) {
            Entity* e = engine.createEntity("shape");
            auto* s = e->add<SpriteRenderer>();
            s->sprite = names[i % 8];
            // 16 to 48 pixels on a 720-pixel screen 10 units tall.
            float px = 16.0f + static_cast<float>(i % 33);
            s->size = {px / 72.0f, px / 72.0f};
            e->setLocalPosition(
                {-8.5f + static_cast<float>(i % 25) * 0.7f, -4.5f + static_cast<float>(i / 25) * 0.6f, 0});
            e->setLocalRotation(static_cast<float>(i * 7 % 360));
        }
        auto* line = engine.createEntity("AimLine")->add<PolylineRenderer>();
        for (int i = 0; i < 100; ++i)
            line->points.push_back(
                {-8.0f + 0.16f * static_cast<float>(i), 2.0f * std::sin(0.3f * static_cast<float>(i)), 0});
        engine.step(1 / 60.0);
        for (auto _ : state) {
            engine.step(1 / 60.0);
            if (!waited) continue;
            // Reading one pixel back cannot happen before the frame is finished.
            Uint32 pixel = 0;
            SDL_Rect r{0, 0, 1, 1};
            SDL_RenderReadPixels(window.renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
            benchmark::DoNotOptimize(pixel);
        }
        state.counters["drawCalls"] = render.lastDrawCalls();
        render.atlas().releaseTextures();
        labels.text().clear();
    }
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"software", "waited"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
