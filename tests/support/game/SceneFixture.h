// The real game for the screen tests: the MainGame scene on an engine set up as the game's own (its
// content, component types, physics, skeletons, silent audio), its save in a temporary data folder, the ad
// network and analytics installed as services, and a finger that presses and lets go through the input
// system and the UI's hit testing, as a player's does. Time moves only when the test steps frames, 1/60 s
// of real time each, as a headless run does.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Analytics.h"
#include "support/TempDir.h"

struct SDL_Renderer;

namespace engine {
class Engine;
class Entity;
class Input;
class UISystem;
}  // namespace engine

namespace game {
class GameController;
class PlayerController;
}  // namespace game

namespace support {

struct SceneDef {
    /// Seed of every random choice.
    uint64_t seed = 1;
    /// The screen in pixels: the window's size as input and the UI see it.
    int width = 1280, height = 720;
    /// The ad network's settings; none plays the game's own videos (content/ads.json).
    std::optional<engine::AdSettings> ads;
    /// Where the render system draws; null draws nothing. The caller owns it and keeps it past the fixture.
    SDL_Renderer* renderer = nullptr;
    /// Covers the screen with the video card while a video plays, as the windowed game does.
    bool videoCard = false;
    /// Runs on each new engine before the scene loads: systems of the test's own (a run report), settings.
    std::function<void(engine::Engine&)> setUp;
};

class SceneFixture {
  public:
    /// One frame of a headless run, seconds of real time.
    static constexpr double kFrame = 1.0 / 60.0;
    /// Ten minutes of play: far more than any outcome of a level takes.
    static constexpr int kFrameLimit = 60 * 60 * 10;

    /// Installs the save (`prefsPath()`), the analytics and the ad network; quiets the log to errors. Makes
    /// no engine yet: the save may be set up first (GameConstant), then `start()`.
    explicit SceneFixture(SceneDef def = {});
    /// The engine goes first, then the services; the log speaks at its usual level again.
    virtual ~SceneFixture();
    SceneFixture(const SceneFixture&) = delete;
    SceneFixture& operator=(const SceneFixture&) = delete;

    /// Starts the game afresh (a new engine; whatever the last one built is gone): the scene MainGame loaded
    /// and two frames stepped, resting on the home menu. Throws when the scene does not load (the test then
    /// fails with that message). What follows, up to the services, needs a started game.
    game::GameController& start();
    /// As `start()`, on a `width` × `height` pixel screen from now on.
    game::GameController& start(int width, int height);
    /// Opens the save again from its file, beside the store in use, as the game's next start after a kill
    /// would read it; the next `start()` plays on it. It lives as long as the fixture.
    engine::PreferenceStore& reopenPrefs();

    /// Steps `n` frames.
    void stepFrames(int n = 1);
    /// Steps frames until `done` holds, at most `limit`; false when the limit comes first.
    bool stepUntil(const std::function<bool()>& done, int limit = kFrameLimit);

    /// The scene's controller as it is now (a restart makes a new one).
    game::GameController& controller() const;
    /// The runner's controller.
    game::PlayerController& player() const;

    /// The entity named `name` under `root`, depth first; throws naming both when there is none.
    engine::Entity& control(const engine::Entity& root, std::string_view name) const;
    /// The active, enabled button under `root` whose click calls `operation`; throws naming both when none.
    engine::Entity& button(const engine::Entity& root, std::string_view operation) const;
    /// The screen rectangle of `e`'s widget as laid out now: x0, y0, x1, y1 in pixels (y down). Fails the
    /// test and gives zeros when `e` is not laid out (inactive, or no widget).
    std::array<float, 4> screenRect(const engine::Entity& e) const;
    /// The middle of `e`'s widget on screen, pixels.
    engine::Vec2 centre(const engine::Entity& e) const;

    /// Presses the middle of `e` and lets go a frame later, one frame each. Fails the test, and taps
    /// nothing, when something else would take the press there (another control on top, or none).
    void tap(const engine::Entity& e);
    /// Taps the button under `root` that calls `operation` (see `button`).
    void tap(const engine::Entity& root, std::string_view operation);
    /// Presses and lets go at `pixel`, whatever lies there, one frame each.
    void tapAt(engine::Vec2 pixel);

    engine::Engine& world() const { return *world_; }
    engine::Input& input() const { return *input_; }
    engine::UISystem& ui() const { return *ui_; }
    engine::AdSdk& ads() { return ads_; }
    engine::Analytics& analytics() { return analytics_; }
    /// The save the game plays on now.
    engine::PreferenceStore& prefs() const { return *prefs_; }
    /// The data folder (the save, analytics.jsonl), removed with the fixture.
    const TempDir& dataDir() const { return dataDir_; }
    /// The save's file.
    std::string prefsPath() const { return dataDir_ / "prefs.db"; }
    int width() const { return def_.width; }
    int height() const { return def_.height; }

  private:
    void stop();

    SceneDef def_;
    TempDir dataDir_{"scene"};
    engine::PreferenceStore ownPrefs_;
    std::vector<std::unique_ptr<engine::PreferenceStore>> reopened_;
    engine::PreferenceStore* prefs_ = nullptr;
    engine::PreferenceStore* nextPrefs_ = nullptr;
    engine::Analytics analytics_;
    engine::AdSdk ads_;
    std::unique_ptr<engine::Engine> world_;
    engine::Input* input_ = nullptr;
    engine::UISystem* ui_ = nullptr;
};

}  // namespace support
