// A small level for hazard and boss tests: the game's physics layers, a plain course, and helpers that
// put enemies, a boss and the hazards' templates into the running scene.
#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/skeleton/SkeletonSystem.h"
#include "game/enemies/Boss.h"
#include "game/enemies/Enemy1.h"
#include "game/flow/LevelFixture.h"

namespace fixture {

// Builds a minimal playable level in which hazards, enemies and a boss can be placed by hand. The
// constructor writes the physics layers, installs the physics and skeleton systems and writes the
// shared templates. A test then calls start(), which writes the scene, adds the boss's health bar
// and plays the level. Only after that do the spawning helpers and kills() make sense, since they
// work on the running world and its controller.
class HazardFixture : public LevelFixture {
  protected:
    HazardFixture() {
        // Templates name their layers by these strings, so a layer used in a new template has to
        // be listed here too.
        write("physics.json", {{"layers",
                                {"Default", "Player", "Enemy", "HitZone", "PlayerBullet", "EnemyBullet",
                                 "Reflect", "Ragdoll", "Hazard", "Detector", "DisableCollision"}}});
        engine::PhysicsSystem::install(*world);
        engine::SkeletonSystem::install(*world);
        engine::SkeletonSystem::registerTypes();
        writeTemplate("t/Start", straight("Start"));
        writeTemplate("t/Deco", {{"name", "Deco"}});
        writeTemplate("t/Blood", {{"name", "Blood"}});
        writeTemplate("t/Shot", {{"name", "Shot"}, {"components", {{{"type", "EnemyBullet"}}}}});
        // The collider is 1.8 high and centred 0.9 up, so it spans 0 to 1.8 above the entity's
        // position. That makes the position the enemy's feet; the boss, with 1.9 and 0.95, follows
        // the same rule.
        writeTemplate("t/Enemy", {{"name", "Enemy"},
                                  {"tag", "Enemy"},
                                  {"layer", "Enemy"},
                                  {"components",
                                   {{{"type", "BoxCollider"}, {"size", {0.8, 1.8}}, {"offset", {0, 0.9}}},
                                    {{"type", "Enemy1"}, {"bloodTemplate", "t/Blood"}}}}});
        writeTemplate("t/Boss", {{"name", "Boss"},
                                 {"tag", "Enemy"},
                                 {"layer", "Enemy"},
                                 {"components",
                                  {{{"type", "BoxCollider"}, {"size", {0.9, 1.9}}, {"offset", {0, 0.95}}},
                                   {{"type", "Boss"}, {"enemyBulletTemplate", "t/Shot"}}}}});
    }

    /// Writes the scene (every world a plain course, the boss arena `bossArena`) and plays `level`.
    game::GameController& start(int level = 1, const std::string& bossArena = "t/Start") {
        // `bossHPBar` refers by id to an entity that the generated scene does not yet have; it is
        // appended further down under the same id, hpBar.
        Json fields = {{"bgList", Json::array()}, {"bossTemplates", {"t/Boss"}}, {"bossHPBar", "hpBar"}};
        for (int k = 1; k <= 10; ++k) {
            std::string n = std::to_string(k);
            fields["bgList"].push_back("bg");
            fields["world" + n + "Templates"] = {"t/Start", "t/Start", "t/Start"};
            fields["bossWorld" + n + "Templates"] = {bossArena};
            fields["world" + n + "BackgroundTemplates"] = {"t/Deco"};
        }
        writeScene(fields);
        // The health bar on the gameplay UI, inactive until a boss is present.
        std::ifstream in(root / "scenes/MainGame.json");
        // The scene just written is read back and extended, so this must come after writeScene,
        // which would otherwise overwrite the added bar, and before play, which loads the result.
        Json scene = Json::parse(in);
        scene["entities"].push_back({{"name", "BossHPBar"},
                                     {"id", "hpBar"},
                                     {"active", false},
                                     {"components", {{{"type", "BossHPBar"}, {"hpFill", "hpFill"}}}},
                                     {"children",
                                      {{{"name", "Fill"},
                                        {"id", "hpFill"},
                                        {"components", {{{"type", "SpriteWidget"}, {"sprite", "x"}}}}}}}});
        write("scenes/MainGame.json", scene);
        game::GameController& gc = play(level);
        frames(1);
        return gc;
    }

    engine::TemplateRef tpl(const std::string& path) {
        return world->resources().load<engine::Template>(path);
    }
    engine::Entity* spawn(const std::string& path, engine::Vec2 at) {
        return world->instantiate(tpl(path), engine::Vec3(at));
    }
    // The result is a plain reference into the spawned entity and is valid only while that entity
    // lives; a test that outlasts it should hold an engine::Ref instead.
    game::Enemy1& enemy(engine::Vec2 feet) { return *spawn("t/Enemy", feet)->get<game::Enemy1>(); }
    game::Boss& boss(engine::Vec2 feet) { return *spawn("t/Boss", feet)->get<game::Boss>(); }
    int kills() const { return controller()->killedEnemy; }
};

}  // namespace fixture
