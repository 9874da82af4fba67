/*
 * Drives a complete game engine from a test. The constructor installs the save and services
 * through static setters; start() then drops any running engine, switches to a reopened save if
 * one is waiting, adds the systems and loads the scene. input_ and ui_ point into that engine, so
 * they are valid only between start() and stop(). Lookups search the entity tree or the UI's
 * current layout, and taps turn a layout position into injected input followed by stepped frames.
 */
#include "support/game/SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextCache.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesSystem.h"
#include "engine/ui/AdVideoCard.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widget.h"
#include "game/flow/GameController.h"
#include "game/tools/ToolEngine.h"

namespace support {

namespace {

// Settings given by the test replace the file entirely; nothing is merged. A file error throws
// from the fixture's initializer list, before the constructor body has installed anything.
engine::AdSettings adSettings(const std::optional<engine::AdSettings>& given) {
    if (given) return *given;
    auto file = engine::AdSdk::loadSettings(std::string(SLOWSHOT_CONTENT_DIR) + "/ads.json");
    if (!file.error.empty()) throw std::runtime_error(file.error);
    return file.settings;
}

}  // namespace

SceneFixture::SceneFixture(SceneDef def)
    : def_(std::move(def)),
      ownPrefs_(dataDir_ / "prefs.db"),
      prefs_(&ownPrefs_),
      analytics_(dataDir_ / "analytics.jsonl"),
      ads_(adSettings(def_.ads)) {
    engine::Log::setStderrLevel(engine::LogLevel::Error);
    engine::Prefs::use(prefs_);
    engine::Services::use(&analytics_);
    engine::Services::use(&ads_);
}

SceneFixture::~SceneFixture() {
    // The engine is torn down while the save and services it was started with are still installed.
    stop();
    // The cast says which service to clear; a bare nullptr has no service type.
    engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
    engine::Services::use(static_cast<engine::Analytics*>(nullptr));
    engine::Prefs::use(nullptr);
    engine::Log::setStderrLevel(engine::LogLevel::Info);
}

void SceneFixture::stop() {
    // Nothing runs before the first start(), so both start() and the destructor can call this
    // unconditionally.
    if (!world_) return;
    // Textures belong to the caller's renderer, which outlives the engine: they go while it is still there.
    if (def_.renderer) {
        world_->system<engine::RenderSystem>().atlas().releaseTextures();
        if (ui_->textCache()) ui_->textCache()->clear();
    }
    world_.reset();
    input_ = nullptr;
    ui_ = nullptr;
}

game::GameController& SceneFixture::start() {
    stop();
    // Switched only once the old engine is gone, so no engine changes save midway. The exchange
    // empties nextPrefs_, and later restarts stay on this store.
    if (nextPrefs_) {
        prefs_ = std::exchange(nextPrefs_, nullptr);
        engine::Prefs::use(prefs_);
    }
    world_ = game::makeToolEngine(
        {{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, def_.seed, def_.renderer});
    input_ = &world_->addSystem<engine::Input>();
    // Input and UI get the same size, so a position taken from the layout can be injected as a
    // press unchanged.
    input_->setWindowMetrics(def_.width, def_.height, def_.width, def_.height);
    ui_ = &world_->addSystem<engine::UISystem>();
    ui_->setScreenSize(def_.width, def_.height);
    world_->addSystem<engine::ServicesSystem>();
    if (def_.videoCard) world_->addSystem<engine::AdVideoCard>();
    if (def_.setUp) def_.setUp(*world_);
    if (!world_->loadSceneNow(std::string(game::GameController::kMainSceneName)))
        throw std::runtime_error("the scene MainGame did not load");
    stepFrames(2);
    return controller();
}

game::GameController& SceneFixture::start(int width, int height) {
    def_.width = width;
    def_.height = height;
    return start();
}

engine::PreferenceStore& SceneFixture::reopenPrefs() {
    // Held by pointer, so references returned earlier survive the vector growing. If called twice
    // before start(), the later store is the one played.
    reopened_.push_back(std::make_unique<engine::PreferenceStore>(prefsPath()));
    nextPrefs_ = reopened_.back().get();
    return *nextPrefs_;
}

void SceneFixture::stepFrames(int n) {
    for (int i = 0; i < n; ++i) world_->step(kFrame);
}

bool SceneFixture::stepUntil(const std::function<bool()>& done, int limit) {
    // The condition is checked before each frame, so one that already holds steps nothing. The
    // check after the loop counts a success on the very last frame; done may therefore run twice
    // in the same state and should have no side effects.
    for (int i = 0; i < limit && !done(); ++i) stepFrames();
    return done();
}

game::GameController& SceneFixture::controller() const {
    engine::Entity* found = world_->findWithTag("GameController");
    if (!found || !found->get<game::GameController>())
        throw std::runtime_error("the scene has no GameController");
    return *found->get<game::GameController>();
}

game::PlayerController& SceneFixture::player() const { return *controller().playerController; }

engine::Entity& SceneFixture::control(const engine::Entity& root, std::string_view name) const {
    engine::Entity* found = nullptr;
    auto visit = [&](auto& self, const engine::Entity& e) -> void {
        for (engine::Entity* c : e.children()) {
            if (c->name() == name) found = c;
            if (!found) self(self, *c);
        }
    };
    visit(visit, root);
    if (!found) throw std::runtime_error("no control named '" + std::string(name) + "' under " + root.name());
    return *found;
}

engine::Entity& SceneFixture::button(const engine::Entity& root, std::string_view operation) const {
    for (const auto& item : ui_->layout(def_.width, def_.height)) {
        const auto* b = item.entity->get<engine::Button>();
        if (!b || !b->isActiveAndEnabled() || !item.widget) continue;
        bool bound = std::any_of(b->onClick.begin(), b->onClick.end(), [&](const engine::UIBinding& binding) {
            return binding.operation == operation;
        });
        bool under = false;
        // Climbs from the button towards the top of the tree; root itself counts as under root.
        for (const engine::Entity* e = item.entity; e && !under; e = e->parent()) under = e == &root;
        if (bound && under) return *item.entity;
    }
    throw std::runtime_error("no active button for '" + std::string(operation) + "' under " + root.name());
}

std::array<float, 4> SceneFixture::screenRect(const engine::Entity& e) const {
    for (const auto& item : ui_->layout(def_.width, def_.height)) {
        if (item.entity != &e || !item.widget) continue;
        float r[4];
        item.widget->localRect(r);
        engine::Vec2 a = item.toScreen.apply({r[0], r[1]});
        engine::Vec2 b = item.toScreen.apply({r[0] + r[2], r[1] + r[3]});
        // The transform may flip an axis, so the corners are sorted. For example, corners landing
        // at (590, 380) and (690, 340) give {590, 340, 690, 380}, whose centre is (640, 360).
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    ADD_FAILURE() << e.name() << " is not laid out";
    return {0, 0, 0, 0};
}

engine::Vec2 SceneFixture::centre(const engine::Entity& e) const {
    auto r = screenRect(e);
    return {(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
}

void SceneFixture::tap(const engine::Entity& e) {
    const engine::Vec2 at = centre(e);
    // The hit must be e itself; even a child of e taking the press counts as a failure.
    // ADD_FAILURE does not end the test, hence the return.
    if (const engine::Entity* hit = ui_->hitTest(at); hit != &e) {
        ADD_FAILURE() << e.name() << " would not take a press at its middle: "
                      << (hit ? hit->name() + " is on top" : std::string("nothing takes it"));
        return;
    }
    tapAt(at);
}

void SceneFixture::tap(const engine::Entity& root, std::string_view operation) {
    tap(button(root, operation));
}

void SceneFixture::tapAt(engine::Vec2 pixel) {
    // Press and release are stepped separately, so the systems see the button held for one frame
    // before it is let go.
    input_->injectPress(pixel);
    stepFrames();
    input_->injectRelease(pixel);
    stepFrames();
}

}  // namespace support
