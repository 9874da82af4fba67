/*
 * Keeps lists of drawables, cameras and overlay layers, and turns them into a frame through one
 * shared batch. Each frame, `afterUpdate` passes the visible rectangle to the skeleton system,
 * then `render` calls `draw`, saves a screenshot if one is due and presents. Both stages take
 * their view from `cameraView`, so culling and drawing agree on the camera. The lists hold plain
 * pointers that are not owned, so whatever registers here must remove itself before it dies.
 * Without a renderer the lists still work but `draw` and `render` return at once.
 */
#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>

#include "engine/content/ContentRules.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderable.h"
#include "engine/render/Screenshot.h"
#include "engine/skeleton/SkeletonSystem.h"

namespace engine {

void RenderSystem::checkSprite(const Component& component, std::string_view field, const std::string& name,
                               RuleContext& rules) {
    const auto* render = rules.engine().findSystem<RenderSystem>();
    if (!name.empty() && render && !render->atlas().find(name))
        rules.report(component, field, "no sprite '" + name + "' in the atlas");
}

RenderSystem::RenderSystem(SDL_Renderer* renderer, SDL_Surface* drawnInto)
    : renderer_(renderer), drawnInto_(drawnInto) {
    // The built-in sprites reach the renderer at the first draw, unless an atlas loaded before replaces them.
    if (renderer_) batch_ = std::make_unique<DrawBatch>(renderer_, atlas_);
    if (drawnInto_) atlas_.setOpaqueFormat(drawnInto_->format->format);
}

// The renderer is not owned here and must still exist at this point, because the atlas textures
// belong to it.
RenderSystem::~RenderSystem() { atlas_.releaseTextures(); }

bool RenderSystem::loadAtlas(const std::string& path, const std::string& baked) {
    bool ok = atlas_.loadFile(path, baked, renderer_);
    // Set whether or not the load succeeded, so after a load with a renderer `draw` does no upload
    // of its own.
    atlasOnRenderer_ = renderer_ != nullptr;
    // The renderer holds the pictures now (and without one nothing draws them): widgets need only the rects.
    if (ok) atlas_.dropPixels();
    return ok;
}

void RenderSystem::screenSize(int& width, int& height) const {
    width = 1280;
    height = 720;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &width, &height);
}

void RenderSystem::addLayer(RenderLayer* layer, int order) {
    // Removing first keeps a layer listed once; adding it again moves it to the new order, behind
    // layers already there with the same order.
    removeLayer(layer);
    layers_.emplace_back(order, layer);
    std::stable_sort(layers_.begin(), layers_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void RenderSystem::removeLayer(RenderLayer* layer) {
    std::erase_if(layers_, [&](const auto& l) { return l.second == layer; });
}

void RenderSystem::requestScreenshot(std::string path, long long frame) {
    screenshotPath_ = std::move(path);
    screenshotFrame_ = frame;
    // Both flags are reset, so a new request can follow a finished one.
    screenshotDone_ = screenshotOk_ = false;
}

CameraView RenderSystem::cameraView() const {
    CameraView view;
    screenSize(view.screenWidth, view.screenHeight);
    // The camera registered first wins among the active ones. `draw` walks the list by the same
    // rule for the clear colour, so the two loops must stay in step.
    for (Camera* c : cameras_) {
        if (!c->isActiveAndEnabled()) continue;
        view.position = c->entity().position().xy();
        view.height = c->height;
        break;
    }
    return view;
}

void RenderSystem::addRenderable(Renderable* r) {
    removeRenderable(r);
    // A fresh number on each registration means a drawable that was disabled and enabled again is
    // drawn after its equals, on top of them.
    r->sequence_ = nextSequence_++;
    renderables_.push_back(r);
}

void RenderSystem::removeRenderable(Renderable* r) { std::erase(renderables_, r); }

void RenderSystem::addCamera(Camera* c) {
    removeCamera(c);
    cameras_.push_back(c);
}

void RenderSystem::removeCamera(Camera* c) { std::erase(cameras_, c); }

void RenderSystem::draw(Engine& engine) {
    if (!renderer_) return;
    if (!atlasOnRenderer_) {
        atlasOnRenderer_ = true;
        // An atlas that already has a texture for page 0 is left as it is.
        if (!atlas_.texture(0)) atlas_.upload(renderer_);
    }
    CameraView view = cameraView();
    Color clear = Color::rgb(0x1b1f3b);
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) {
            clear = c->backgroundColor;
            break;
        }
    batch_->resetStats();
    batch_->setViewport(view.screenWidth, view.screenHeight);
    batch_->setMeasureCoverage(measureOverdraw_);
    bool cleared = false;

    std::vector<Renderable*> order;
    order.reserve(renderables_.size());
    for (Renderable* r : renderables_)
        if (r->isActiveAndEnabled()) order.push_back(r);
    // Order decides first, then depth, then registration. For example, order 0 at z 5 comes before
    // order 0 at z 1, and both come before order 1 at z 9.
    std::stable_sort(order.begin(), order.end(), [](const Renderable* a, const Renderable* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        float za = a->entity().position().z, zb = b->entity().position().z;
        if (za != zb) return za > zb;
        return a->sequence() < b->sequence();
    });
    RenderContext ctx{*batch_, atlas_, view, view.worldToScreen()};
    // An opaque sky paints every pixel: there is nothing to clear under it, nor to blend it with.
    size_t first = 0;
    // Only the rearmost drawable can replace the clear: one further forward would paint over those
    // behind it.
    if (!order.empty() && order.front()->coversView(atlas_)) {
        batch_->setBlending(false);
        order.front()->draw(ctx);
        batch_->setBlending(true);
        first = 1;
    } else {
        SDL_Color cc = toSdlColor(clear);
        SDL_SetRenderDrawColor(renderer_, cc.r, cc.g, cc.b, 255);
        SDL_RenderClear(renderer_);
        cleared = true;
    }
    for (size_t i = first; i < order.size(); ++i) order[i]->draw(ctx);
    for (auto& [o, layer] : layers_) layer->drawLayer(engine, *batch_, view.screenWidth, view.screenHeight);
    // Anything still batched must reach the renderer before the counters are read and before
    // `render` saves or presents the picture.
    batch_->flush();
    lastDrawCalls_ = batch_->drawCalls();
    lastTriangles_ = batch_->triangles();
    double screen = static_cast<double>(view.screenWidth) * view.screenHeight;
    // At 1280×720 a screen is 921600 pixels, so 1843200 covered pixels give 2, or 3 with the
    // clear.
    lastOverdraw_ = measureOverdraw_ && screen > 0 ? batch_->coveredPixels() / screen + (cleared ? 1 : 0) : 0;
}

void RenderSystem::afterUpdate(Engine& engine) {
    auto* skeletons = engine.findSystem<SkeletonSystem>();
    if (!skeletons) return;
    // Tested separately because `cameraView` returns a default view when no camera is active, and
    // that would cull against a rectangle nobody chose.
    if (std::none_of(cameras_.begin(), cameras_.end(), [](Camera* c) { return c->isActiveAndEnabled(); })) {
        skeletons->setView(std::nullopt);
        return;
    }
    CameraView view = cameraView();
    // Half extents around the camera's position: a height of 10 reaches 5 units up and 5 down.
    Vec2 half{view.width() / 2, view.height / 2};
    skeletons->setView(ViewRect{view.position - half, view.position + half});
}

void RenderSystem::render(Engine& engine) {
    if (!renderer_) return;
    // Uses at least, not equal, so a request whose frame has already passed is met by the next
    // `render`.
    bool shoot = !screenshotPath_.empty() && !screenshotDone_ && engine.time().frameCount >= screenshotFrame_;
    if (drawOnlyScreenshots_ && !shoot) return;
    draw(engine);
    if (shoot) {
        // Saved before presenting, since SDL treats the back buffer's contents as invalid
        // afterwards.
        screenshotOk_ = saveScreenshot(renderer_, screenshotPath_, drawnInto_);
        screenshotDone_ = true;
    }
    if (present_) SDL_RenderPresent(renderer_);
}

}  // namespace engine
