#include "app/WindowedRun.h"

#include <SDL.h>

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Haptics.h"
#include "engine/input/Input.h"
#include "engine/input/SdlHaptics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TextCache.h"
#include "engine/ui/AdVideoCard.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiTypes.h"

namespace app {

using engine::Log;

namespace {
constexpr double kHeadlessFrame = 1.0 / 60.0;

// The atlas baked at build time, found among the content roots (the build's generated folder); empty when
// there is none and the recipes are painted.
std::string bakedAtlas(engine::Engine& engine) {
    return engine.resources().resolve("sprites", {".atlas"}).value_or("");
}

double nowSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}
}  // namespace

WindowedRun::WindowedRun(engine::Engine& engine) : engine_(engine) {}

WindowedRun::~WindowedRun() {
    // The atlas and text textures belong to the renderer: the systems that hold them release them when the
    // engine goes, which is after this object in the App; free them here while the renderer is alive.
    if (render_) render_->atlas().releaseTextures();
    if (auto* ui = engine_.findSystem<engine::UISystem>())
        if (ui->textCache()) ui->textCache()->clear();
}

bool WindowedRun::attachWithoutWindow(engine::Engine& engine, const std::string& contentDir) {
    engine::registerRenderTypes();
    engine::registerUiTypes();
    engine.addSystem<engine::Input>();
    auto& render = engine.addSystem<engine::RenderSystem>();
    engine.addSystem<engine::UISystem>();
    engine.addSystem<engine::AdVideoCard>();
    return render.loadAtlas(contentDir + "/sprites.json", bakedAtlas(engine));
}

bool WindowedRun::open(const WindowedRunOptions& options) {
    options_ = options;
    engine::registerRenderTypes();
    engine::registerUiTypes();
    engine::RenderWindowDef def;
    def.width = options.width;
    def.height = options.height;
    def.fitDisplay = options.fitDisplay && !options.headless;
    def.software = options.software;
    def.hidden = options.headless;
    // Headless frames are drawn into memory: no video driver, no OpenGL library, a quick small start.
    def.inMemory = options.headless;
    if (!window_.open(def)) return false;
    input_ = &engine_.addSystem<engine::Input>();
    // Nobody holds a headless run: it has no haptics at all, not even SDL's subsystems.
    if (!options.headless) engine_.addSystem<engine::Haptics>(std::make_unique<engine::SdlHaptics>());
    render_ = &engine_.addSystem<engine::RenderSystem>(window_.renderer(), window_.surface());
    engine_.addSystem<engine::UISystem>();
    engine_.addSystem<engine::AdVideoCard>();
    if (!render_->loadAtlas(options.contentDir + "/sprites.json", bakedAtlas(engine_))) return false;
    if (!options.screenshotPath.empty())
        render_->requestScreenshot(options.screenshotPath, options.screenshotFrame);
    // Nobody sees a headless frame: only the one saved is drawn.
    render_->setDrawOnlyScreenshots(options.headless);
    updateMetrics();
    return true;
}

void WindowedRun::updateMetrics() {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    window_.outputSize(pw, ph);
    if (window_.window())
        SDL_GetWindowSize(window_.window(), &ww, &wh);
    else
        ww = pw, wh = ph;
    if (input_) input_->setWindowMetrics(ww, wh, pw, ph);
}

void WindowedRun::enterBackground() {
    if (background_) return;
    background_ = true;
    clock_.pause();
    engine_.setApplicationPaused(true);
}

void WindowedRun::leaveBackground() {
    if (!background_) return;
    background_ = false;
    engine_.setApplicationPaused(false);
    clock_.resume(nowSeconds());
}

void WindowedRun::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            leaveBackground();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                // Only minimising counts on a desktop: X11 hides and shows a new window once while mapping
                // it.
                case SDL_WINDOWEVENT_MINIMIZED:
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    leaveBackground();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    updateMetrics();
                    break;
                default:
                    break;
            }
            break;
        default:
            if (input_) input_->handleEvent(e);
            break;
    }
}

bool WindowedRun::frame(double realSeconds) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    // In the background a phone stops drawing: wait for the way back (or a quit) without spinning.
    while (background_ && !quit_ && !options_.headless) {
        if (SDL_WaitEvent(&e)) handle(e);
        realSeconds = 0;
    }
    if (quit_) return false;
    if (background_) return true;
    if (engine_.sceneLoading()) {
        double begin = nowSeconds();
        while (engine_.sceneLoading() && (options_.headless || nowSeconds() - begin < kLoadPerFrame))
            engine_.step(0);
        // Only a window gets here: headless, the load is done (and a headless frame is always 1/60 s).
        if (engine_.sceneLoading()) {
            loadSeconds_ += realSeconds;
            return !quit_;
        }
    }
    engine_.step(realSeconds + std::exchange(loadSeconds_, 0.0));
    return !quit_;
}

int WindowedRun::run() {
    clock_.start(nowSeconds());
    for (long long n = 0; options_.frameLimit < 0 || n < options_.frameLimit; ++n) {
        double begin = nowSeconds();
        double dt = options_.headless ? kHeadlessFrame : clock_.tick(begin);
        if (!frame(dt)) break;
        if (render_->screenshotDone()) return render_->screenshotOk() ? 0 : 1;
        if (options_.stopWhen && options_.stopWhen()) break;
        // A frame that only carried a scene load on goes straight on with it: the picture is not redrawn.
        if (!options_.headless && !engine_.sceneLoading()) {
            double wait = engine::FrameClock::waitFor(nowSeconds() - begin, engine_.targetFrameRate());
            if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }
    if (!options_.screenshotPath.empty() && !render_->screenshotDone()) {
        Log::error("screenshot: the run ended before frame " + std::to_string(options_.screenshotFrame));
        return 1;
    }
    return 0;
}

}  // namespace app
