/*
 * Turns the live scene into one AutoplayScreen that is kept between calls and refilled by each
 * read(). read() first makes sure the cached Refs belong to the current scene, then fills the
 * panels, clocks and camera box, then the aim line, and goes on to muzzle, walls and targets only
 * when that line has at least two points. Targets travel as numbers instead of pointers: idOf()
 * hands them out while the screen is filled, and target() turns one back into its entity. panel()
 * applies the same visibility test as read(), so both agree on what shows.
 */
#include "game/autoplay/AutoplayView.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/physics/Collider.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/flow/GameController.h"
#include "game/hazards/SwitchTrigger.h"
#include "game/player/PlayerController.h"

namespace game {

using engine::Entity;
using engine::Vec2;

namespace {

AutoplayBox boundsOf(const engine::Collider& c) {
    auto [lo, hi] = c.bounds();
    return {lo, hi};
}

// The shapes a shot can meet: colliders that are in the physics world.
void readShapes(const Entity& holder, std::vector<AutoplayBox>& out) {
    // Appends without clearing, so one enemy's head and body zones can gather in a single list;
    // callers empty `out` first.
    for (const engine::Collider* c : holder.getAllInChildren<engine::Collider>())
        if (c->id()) out.push_back(boundsOf(*c));
}

// Fills the next element of `list`, reusing one left from an earlier frame (and its vectors' room).
template <class T>
T& next(std::vector<T>& list, size_t& used) {
    // Callers start `used` at 0 and finish with resize(used), which drops leftovers: three enemies
    // last frame and two now leave `used` at 2, and the third element goes. A reused element still
    // holds its old values, so every field has to be written again. The reference lasts only until
    // the next call, as emplace_back may move the elements.
    if (used == list.size()) list.emplace_back();
    return list[used++];
}

bool shows(const engine::Ref<Entity>& e) { return e && e->activeInHierarchy(); }

}  // namespace

std::optional<AutoplayWallHit> AutoplayView::Walls::firstAlong(Vec2 origin, Vec2 direction,
                                                               float length) const {
    // `physics` is dereferenced unchecked: read() publishes this object through screen_.walls only
    // after finding a physics system.
    auto hit = physics->raycast(origin, direction, length, solid);
    if (!hit) return std::nullopt;
    return AutoplayWallHit{hit->distance, hit->entity().tag() == "ReflectObjects"};
}

void AutoplayView::lookAround(engine::Engine& engine) {
    // controller_ doubles as the mark that the scene has been looked over. Its Ref reads null once
    // the controller is destroyed, which brings read() back here; while no controller is found,
    // this runs again on every read, so each step must replace what it found before and not add to
    // it.
    controller_ = engine::Ref<GameController>(GameController::of(engine));
    Entity* playerEntity = engine.findWithTag("Player");
    player_ = engine::Ref<PlayerController>(playerEntity ? playerEntity->get<PlayerController>() : nullptr);
    Entity* lazer = engine.findWithTag("Lazer");
    line_ = engine::Ref<engine::PolylineRenderer>(lazer ? lazer->get<engine::PolylineRenderer>() : nullptr);
    switches_.clear();
    engine.forEachComponent([&](engine::Component& c) {
        if (auto* lever = dynamic_cast<SwitchTrigger*>(&c)) switches_.emplace_back(lever);
    });
    // The last scene's targets are gone with it.
    std::erase_if(named_, [](const auto& named) { return !named.first; });
}

AutoplayTargetId AutoplayView::idOf(Entity& entity) {
    // A destroyed entity's Ref reads as null, so a new one at its address gets a name of its own.
    for (const auto& [ref, id] : named_)
        if (ref.get() == &entity) return id;
    // Counting up before use makes the first name 1, which leaves 0 free to mean "no target", as
    // HumanPlanner::decide() uses it.
    named_.emplace_back(engine::Ref<Entity>(&entity), ++lastId_);
    return lastId_;
}

// Entries of destroyed entities stay in the list until the next lookAround(), but their Ref
// already reads null, so a stale id gives null just like an unknown one.
Entity* AutoplayView::target(AutoplayTargetId id) const {
    for (const auto& [ref, named] : named_)
        if (named == id) return ref.get();
    return nullptr;
}

void AutoplayView::readTargets(engine::Engine& engine) {
    size_t used = 0;
    for (Entity* e : engine.findAllWithTag("Enemy")) {
        AutoplayEnemy& enemy = next(screen_.enemies, used);
        enemy.id = idOf(*e);
        // An enemy stands while its own body box is on; the kill switches it off as the body collapses.
        const engine::Collider* body = e->get<engine::Collider>();
        // An enemy without a body collider, or with it switched off, is still listed, only not
        // standing.
        enemy.standing = body && body->isActiveAndEnabled();
        enemy.body = body ? boundsOf(*body) : AutoplayBox{};
        enemy.zones.clear();
        for (const char* zone : {"HeadShot", "BodyShot"})
            if (Entity* z = e->findChild(zone); z && z->activeInHierarchy()) readShapes(*z, enemy.zones);
    }
    screen_.enemies.resize(used);

    used = 0;
    for (Entity* e : engine.findAllWithTag("GasBox")) {
        AutoplayGasBox& box = next(screen_.gasBoxes, used);
        box.id = idOf(*e);
        box.position = {e->position().x, e->position().y};
        box.shapes.clear();
        readShapes(*e, box.shapes);
    }
    screen_.gasBoxes.resize(used);

    used = 0;
    for (const engine::Ref<SwitchTrigger>& ref : switches_) {
        SwitchTrigger* lever = ref.get();
        // Tested before next() is called, so a destroyed or disabled lever takes up no element.
        if (!lever || !lever->isActiveAndEnabled()) continue;
        AutoplaySwitch& s = next(screen_.switches, used);
        s.id = idOf(lever->entity());
        s.used = lever->isTrigger;
        s.shapes.clear();
        readShapes(lever->entity(), s.shapes);
    }
    screen_.switches.resize(used);
}

const AutoplayScreen& AutoplayView::read(engine::Engine& engine) {
    // Every level is a new scene.
    if (!controller_) lookAround(engine);

    const GameController* gc = controller_.get();
    screen_.homeMenu = gc && shows(gc->menuUI);
    screen_.winPanel = gc && shows(gc->dialogWinGame);
    screen_.losePanel = gc && shows(gc->dialogLoseGame);
    screen_.bulletsShown = gc ? gc->bulletLeft : 0;
    // Both clocks are needed: HumanPlanner times its taps by realTime and judges shots in flight
    // by time.
    screen_.time = engine.time().time;
    screen_.realTime = engine.time().unscaledTime;
    // Emptied first so that, without a render system, no box from an earlier frame remains;
    // HumanPlanner::keepInView() takes an empty view as seeing nothing.
    screen_.view.reset();
    // What the scene's camera showed on the last frame drawn: all that a player has seen of it.
    if (const auto* render = engine.findSystem<engine::RenderSystem>()) {
        engine::CameraView camera = render->cameraView();
        // Half extents around the camera's centre: width 16 and height 10 at (0, 0) give the box
        // (-8, -5) to (8, 5).
        Vec2 half{camera.width() * 0.5f, camera.height * 0.5f};
        screen_.view = AutoplayBox{camera.position - half, camera.position + half};
    }

    screen_.sight.clear();
    const engine::PolylineRenderer* line = line_.get();
    if (line && line->isActiveAndEnabled() && line->points.size() >= 2)
        for (const engine::Vec3& p : line->points) screen_.sight.push_back({p.x, p.y});

    screen_.muzzle.reset();
    screen_.walls = nullptr;
    // The lists still hold the last frame's targets here, so they must be emptied before leaving
    // early. Muzzle and walls were already reset above.
    if (screen_.sight.size() < 2) {
        screen_.enemies.clear();
        screen_.gasBoxes.clear();
        screen_.switches.clear();
        return screen_;
    }
    const PlayerController* player = player_.get();
    // The muzzle stays empty unless the player, its skeleton and the gun bone are all there; it is
    // looked up anew on each read because it moves with the animation.
    if (player && player->playerSkeletonAnim && player->gunNose)
        screen_.muzzle = player->playerSkeletonAnim->boneWorldPosition(*player->gunNose);
    // screen_.walls points into this object, which stays valid because the view cannot be copied.
    // The physics system is fetched again each time, so no pointer from an earlier frame is used.
    walls_.physics = engine.findSystem<engine::PhysicsSystem>();
    if (walls_.physics) {
        walls_.solid = engine::PhysicsSystem::mask({"Default"});
        screen_.walls = &walls_;
    }
    readTargets(engine);
    return screen_;
}

Entity* AutoplayView::panel(AutoplayPanel panel) const {
    const GameController* gc = controller_.get();
    if (!gc) return nullptr;
    // Any value other than WIN_GAME and LOSE_GAME selects the home menu.
    const engine::Ref<Entity>& root = panel == AutoplayPanel::WIN_GAME    ? gc->dialogWinGame
                                      : panel == AutoplayPanel::LOSE_GAME ? gc->dialogLoseGame
                                                                          : gc->menuUI;
    return shows(root) ? root.get() : nullptr;
}

}  // namespace game
