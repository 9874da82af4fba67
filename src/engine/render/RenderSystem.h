// Stage 6 of the frame: clears the screen, draws the world's drawables back to front through the camera,
// then the overlay layers (the UI and the GUI pass), saves a requested screenshot and presents.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/render/CameraView.h"
#include "engine/render/DrawBatch.h"
#include "engine/render/SpriteAtlas.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class Camera;
class Component;
class Renderable;
class RuleContext;

/// Something drawn over the world in screen pixels (the UI canvas, the immediate-mode GUI).
class RenderLayer {
  public:
    virtual ~RenderLayer() = default;
    /// Draws into `batch` on a screen of `width` × `height` pixels.
    virtual void drawLayer(Engine& engine, DrawBatch& batch, int width, int height) = 0;
};

class RenderSystem : public System {
  public:
    /// After every other system's render stage work: drawing and presenting ends the stage.
    static constexpr int kOrder = 1000;
    int order() const override { return kOrder; }

    /// Draws on `renderer`; null makes a system that keeps the lists and the camera but draws nothing
    /// (headless runs and logic tests).
    /// `drawnInto`: the picture in memory that `renderer` draws into, if it does (screenshots read it in
    /// place).
    explicit RenderSystem(SDL_Renderer* renderer = nullptr, SDL_Surface* drawnInto = nullptr);
    ~RenderSystem() override;

    /// Loads the sprite recipes at `path` and, when there is a renderer, uploads the pages. The pictures come
    /// from the atlas baked at build time (`baked`, a file of `SpriteAtlas::bake`) when it was baked from
    /// these very recipes, and are painted otherwise; once uploaded, the atlas keeps no copy of its pixels.
    /// False on broken recipes (see `atlas().errors()`); the atlas then holds only the built-in sprites.
    bool loadAtlas(const std::string& path, const std::string& baked = "");
    SpriteAtlas& atlas() { return atlas_; }
    const SpriteAtlas& atlas() const { return atlas_; }
    /// Content rule of a field that names a sprite (`field` of `component`): reports a name that the atlas of
    /// the engine being checked lacks. An empty name draws nothing and passes, as does every name in an
    /// engine with no render system.
    static void checkSprite(const Component& component, std::string_view field, const std::string& name,
                            RuleContext& rules);
    SDL_Renderer* renderer() const { return renderer_; }
    /// Drawable size in pixels (1280×720 without a renderer).
    void screenSize(int& width, int& height) const;

    /// Adds an overlay drawn after the world; lower `order` first. The layer must outlive its registration.
    void addLayer(RenderLayer* layer, int order);
    /// Stops drawing `layer`.
    void removeLayer(RenderLayer* layer);

    /// Saves frame number `frame` (the engine's frame count while it is drawn) as a PNG at `path`.
    void requestScreenshot(std::string path, long long frame);
    /// True once the requested screenshot has been written (or has failed: see `screenshotOk`).
    bool screenshotDone() const { return screenshotDone_; }
    bool screenshotOk() const { return screenshotOk_; }
    /// Whether `render` presents the frame (benchmarks read back or skip it). Default true.
    void setPresent(bool present) { present_ = present; }
    /// When on, `render` draws only the frame of a pending screenshot and skips every other: a headless run
    /// that saves one picture pays for one frame of drawing. Drawing carries nothing from one frame to the
    /// next (text textures are made when first drawn), so the saved picture is the one a run drawing every
    /// frame saves. Default off.
    void setDrawOnlyScreenshots(bool on) { drawOnlyScreenshots_ = on; }

    /// The view of the first active camera this frame (origin and 10 units when there is none).
    CameraView cameraView() const;
    /// Geometry calls of the last drawn frame.
    int lastDrawCalls() const { return lastDrawCalls_; }
    /// Triangles of the last drawn frame.
    long long lastTriangles() const { return lastTriangles_; }
    /// Screens' worth of pixels the last drawn frame covered (its overdraw, the clear included), measured
    /// only while `setMeasureOverdraw` is on; benchmarks turn it on.
    double lastOverdraw() const { return lastOverdraw_; }
    void setMeasureOverdraw(bool on) { measureOverdraw_ = on; }

    /// Stage 3, after the update hooks: tells the skeleton system what the camera shows, so it can leave
    /// skeletons far off screen unposed (nothing when no camera is active).
    void afterUpdate(Engine& engine) override;
    /// Stage 6: draw everything and present.
    void render(Engine& engine) override;
    /// Draws the frame without presenting it.
    void draw(Engine& engine);

    /// Drawables and cameras list themselves here while they are active and enabled.
    void addRenderable(Renderable* r);
    void removeRenderable(Renderable* r);
    void addCamera(Camera* c);
    void removeCamera(Camera* c);

  private:
    SDL_Renderer* renderer_;
    SDL_Surface* drawnInto_;
    SpriteAtlas atlas_;
    /// The atlas went to the renderer (loaded onto it, or uploaded at the first draw).
    bool atlasOnRenderer_ = false;
    std::unique_ptr<DrawBatch> batch_;
    std::vector<Renderable*> renderables_;
    std::vector<Camera*> cameras_;
    std::vector<std::pair<int, RenderLayer*>> layers_;
    unsigned long long nextSequence_ = 1;
    std::string screenshotPath_;
    long long screenshotFrame_ = -1;
    bool screenshotDone_ = false, screenshotOk_ = false;
    bool present_ = true;
    bool drawOnlyScreenshots_ = false;
    int lastDrawCalls_ = 0;
    long long lastTriangles_ = 0;
    double lastOverdraw_ = 0;
    bool measureOverdraw_ = false;
};

}  // namespace engine
