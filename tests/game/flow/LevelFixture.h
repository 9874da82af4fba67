// A tiny level world for tests: a temporary content folder with small segment templates and a "MainGame"
// scene, an engine with the game's types, and fresh in-memory preferences, analytics and ad network.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderTypes.h"
#include "engine/services/Services.h"
#include "engine/skeleton/SkeletonSystem.h"
#include "engine/ui/UiTypes.h"
#include "game/audio/SoundManager.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/tools/GameComponents.h"
#include "support/TempDir.h"

namespace fixture {

using Json = nlohmann::json;

/// One path node of a test segment: its local position and any Node fields.
struct NodeSpec {
    float x = 0, y = 0;
    Json fields = Json::object();
};

/// A spawn marker of a test segment: its tag and local position.
struct MarkerSpec {
    std::string tag;
    float x = 0, y = 0;
};

/// A segment template named `name`: nodes "<name>.N0", "<name>.N1", ... in order, an end point and markers.
inline Json segment(const std::string& name, const std::vector<NodeSpec>& nodes, engine::Vec2 end,
                    const std::vector<MarkerSpec>& markers = {}) {
    Json children = Json::array();
    Json ids = Json::array();
    for (size_t i = 0; i < nodes.size(); ++i) {
        std::string id = "n" + std::to_string(i);
        Json node = nodes[i].fields;
        node["type"] = "Node";
        children.push_back({{"name", name + ".N" + std::to_string(i)},
                            {"id", id},
                            {"position", {nodes[i].x, nodes[i].y}},
                            {"components", Json::array({node})}});
        ids.push_back(id);
    }
    children.push_back({{"name", "End"}, {"id", "end"}, {"position", {end.x, end.y}}});
    for (const MarkerSpec& m : markers)
        children.push_back({{"name", m.tag}, {"tag", m.tag}, {"position", {m.x, m.y}}});
    return {
        {"name", name},
        {"tag", "NodeContainer"},
        {"components", Json::array({{{"type", "NodeContainer"}, {"nodeList", ids}, {"endPoint", "end"}}})},
        {"children", children}};
}

/// A plain straight segment: two RUN nodes 2 and 4 units along, ending 5 along.
inline Json straight(const std::string& name, const std::vector<MarkerSpec>& markers = {}) {
    return segment(name, {{2, 0, {{"animationType", "RUN"}}}, {4, 0, {{"animationType", "RUN"}}}}, {5, 0},
                   markers);
}

class LevelFixture : public ::testing::Test {
  protected:
    LevelFixture() {
        std::filesystem::create_directories(root / "scenes");
        write("SoundManager/SoundManager.json",
              {{"name", "SoundManager"}, {"components", {{{"type", "SoundManager"}}}}});
        engine::Prefs::use(&store);
        engine::Services::use(&analytics);
        engine::Services::use(&ads);
        makeEngine();
    }

    ~LevelFixture() override {
        world.reset();
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Services::use(static_cast<engine::Analytics*>(nullptr));
        engine::Prefs::use(nullptr);
    }

    /// A fresh engine over the fixture's content (the services and preferences stay).
    void makeEngine() {
        world.reset();
        world = std::make_unique<engine::Engine>(7);
        world->resources().setRoots({root.string()});
        engine::installContentLoading(*world);
        engine::registerRenderTypes();
        engine::registerUiTypes();
        engine::PhysicsSystem::registerTypes();
        game::registerGameComponents();
        game::SoundManager::UseEngine(*world);
    }

    /// Physics (layers Default and Player) and skeletons for the engine, and "skeletons/hero": the bones the
    /// player needs and every animation the player controller plays, the somersaults 3 s long.
    void withSkeletons() {
        write("physics.json", {{"layers", {"Default", "Player"}}});
        Json animations = Json::object();
        for (const char* name : {"idle", "run", "jump", "jumpLookdown", "slide", "reload", "Shoot"})
            animations[name] = {{"duration", 0.5},
                                {"bones", {{"body", {{"rotate", {{{"time", 0}, {"angle", 5}}}}}}}}};
        for (const char* name : {"jump360", "jump360Backward"})
            animations[name] = {
                {"duration", 3},
                {"bones",
                 {{"body", {{"rotate", {{{"time", 0}, {"angle", 0}}, {{"time", 3}, {"angle", 360}}}}}}}}};
        write("skeletons/hero.json",
              {{"bones",
                {{{"name", "root"}, {"length", 0.3}},
                 {{"name", "body"}, {"parent", "root"}, {"y", 0.3}, {"rotation", 90}, {"length", 0.6}},
                 {{"name", "hand2"}, {"parent", "body"}, {"x", 0.4}, {"y", -0.3}},
                 {{"name", "Gun"}, {"parent", "body"}, {"x", 0.4}, {"y", -0.4}, {"length", 0.2}},
                 {{"name", "face"}, {"parent", "body"}, {"x", 0.7}}}},
               {"animations", animations}});
        engine::PhysicsSystem::install(*world);
        engine::SkeletonSystem::install(*world);
        engine::SkeletonSystem::registerTypes();
        dressed = true;
    }

    void write(const std::string& path, const Json& j) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path) << j.dump(2);
    }
    /// Writes the template at "<path>.json".
    void writeTemplate(const std::string& path, const Json& j) { write(path + ".json", j); }

    /// Writes "scenes/MainGame.json": the controller (its fields over a few defaults), "MapObjects", the
    /// player with its camera anchor, the camera, a background, the win and lose panels, the ad manager
    /// and the toast. `player` fields go onto the PlayerController.
    void writeScene(const Json& controllerFields, const Json& playerFields = Json::object()) {
        Json controller = {{"type", "GameController"},
                           {"bgList", {"bg0"}},
                           {"currentBackground", "background"},
                           {"mainCamera", "camera"},
                           {"dialogWinGame", "win"},
                           {"dialogLoseGame", "lose"},
                           {"menuUI", "menu"},
                           {"gameplayUI", "gameplay"},
                           {"toastMessage", "toast"},
                           {"lblCurrentLevel", "caption"},
                           {"lblMoney", "money"},
                           {"currentMapIcon", "mapIcon"},
                           {"nextMapIcon", "nextMapIcon"},
                           {"minDistance", 0.05}};
        for (auto& [k, v] : controllerFields.items()) controller[k] = v;
        Json player = {{"type", "PlayerController"}, {"playerSpeed", 5}, {"camPosition", "anchor"}};
        for (auto& [k, v] : playerFields.items()) player[k] = v;
        Json playerComponents = Json::array({player});
        if (dressed) {
            player["characterSkeletons"] = {"skeletons/hero"};
            // The skeleton comes first so that it is set up before the controller dresses it.
            playerComponents = {{{"type", "SkeletonAnimation"}, {"skeletonData", "skeletons/hero"}},
                                {{"type", "BoxCollider"}, {"size", {0.6, 1.2}}},
                                player};
        }
        Json scene = {
            {"entities",
             {{{"name", "GameController"},
               {"tag", "GameController"},
               {"components", Json::array({controller})}},
              {{"name", "MapObjects"}},
              {{"name", "Player"},
               {"tag", "Player"},
               {"position", {-9, -1.1}},
               {"layer", dressed ? "Player" : "Default"},
               {"components", playerComponents},
               {"children", {{{"name", "CamAnchor"}, {"id", "anchor"}, {"position", {2, 1}}}}}},
              {{"name", "Camera"},
               {"id", "camera"},
               {"position", {0, 0, -10}},
               {"components", {{{"type", "SmoothCamera"}, {"smoothTime", 0.2}}}}},
              {{"name", "Background"}, {"id", "background"}, {"components", {{{"type", "SpriteRenderer"}}}}},
              {{"name", "Menu"},
               {"id", "menu"},
               {"children",
                {{{"name", "Caption"}, {"id", "caption"}, {"components", {{{"type", "Label"}}}}},
                 {{"name", "Money"}, {"id", "money"}, {"components", {{{"type", "Label"}}}}},
                 {{"name", "MapIcon"},
                  {"id", "mapIcon"},
                  {"components", {{{"type", "SpriteWidget"}, {"sprite", "unset"}}}}},
                 {{"name", "NextMapIcon"},
                  {"id", "nextMapIcon"},
                  {"components", {{{"type", "SpriteWidget"}, {"sprite", "unset"}}}}}}}},
              {{"name", "Gameplay"}, {"id", "gameplay"}, {"active", false}},
              {{"name", "WinPanel"}, {"id", "win"}, {"active", false}},
              {{"name", "LosePanel"}, {"id", "lose"}, {"active", false}},
              {{"name", "Toast"},
               {"id", "toast"},
               {"components",
                {{{"type", "UIScaleAnimation"}, {"dialogEntity", "toast"}},
                 {{"type", "ToastMessage"}, {"msg", "toastText"}}}},
               {"children",
                {{{"name", "ToastText"}, {"id", "toastText"}, {"components", {{{"type", "Label"}}}}}}}},
              {{"name", "AdManager"}, {"tag", "AdManager"}, {"components", {{{"type", "AdManager"}}}}}}}};
        write("scenes/MainGame.json", scene);
    }

    /// Stores `storedLevel`, loads the scene and returns its controller.
    game::GameController& play(int storedLevel) {
        game::GameConstant::setCurrentLevel(storedLevel);
        EXPECT_TRUE(world->loadSceneNow("MainGame"));
        return *controller();
    }

    game::GameController* controller() const {
        engine::Entity* e = world->findWithTag("GameController");
        return e ? e->get<game::GameController>() : nullptr;
    }
    game::PlayerController& player() const {
        return *world->findWithTag("Player")->get<game::PlayerController>();
    }

    /// Runs `n` frames of `seconds` real time each, delivering the ad network's events between frames.
    void frames(int n, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            ads.advance(static_cast<float>(seconds));
            ads.deliverEvents();
            world->step(seconds);
        }
    }

    /// Names of the segments of the course, in path order.
    std::vector<std::string> course() const {
        std::vector<std::string> names;
        for (const auto& e : controller()->nodeContainerObjecs) names.push_back(e->name());
        return names;
    }

    support::TempDir temp{"level"};
    std::filesystem::path root = temp.path();
    engine::PreferenceStore store;
    engine::Analytics analytics;
    engine::AdSdk ads{engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1}};
    std::unique_ptr<engine::Engine> world;
    bool dressed = false;
};

}  // namespace fixture
