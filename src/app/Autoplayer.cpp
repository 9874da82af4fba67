#include "app/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widget.h"
#include "game/flow/GameController.h"
#include "game/hazards/SwitchTrigger.h"
#include "game/player/PlayerController.h"

namespace app {

using engine::Entity;
using engine::Vec2;

namespace {

// Where along the segment a→b (0..1) it enters the box [lo, hi]; none when it misses.
std::optional<float> segmentEntersBox(Vec2 a, Vec2 b, Vec2 lo, Vec2 hi) {
    float t0 = 0.0f, t1 = 1.0f;
    const float from[2] = {a.x, a.y}, delta[2] = {b.x - a.x, b.y - a.y}, low[2] = {lo.x, lo.y},
                high[2] = {hi.x, hi.y};
    for (int axis = 0; axis < 2; ++axis) {
        if (std::fabs(delta[axis]) < 1e-9f) {
            if (from[axis] < low[axis] || from[axis] > high[axis]) return std::nullopt;
            continue;
        }
        float u = (low[axis] - from[axis]) / delta[axis];
        float v = (high[axis] - from[axis]) / delta[axis];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return std::nullopt;
    }
    return t0;
}

// An enemy stands while its own body box is on; the kill switches it off as the body collapses.
bool isStanding(const Entity& enemy) {
    const engine::Collider* body = enemy.get<engine::Collider>();
    return body && body->isActiveAndEnabled();
}

struct Shape {
    Entity* target;
    Vec2 lo, hi;
};

// World units kept clear of a target's edges.
constexpr float kEdgeMargin = 0.1f;
// Half the width of ground a bullet cannot pass beside: its radius (0.07) and some.
constexpr float kBulletClearance = 0.12f;

void addColliders(std::vector<Shape>& out, Entity* target, const Entity& holder) {
    for (const engine::Collider* c : holder.getAllInChildren<engine::Collider>()) {
        if (!c->id()) continue;
        auto [lo, hi] = c->bounds();
        // A shot grazing the edge may pass beside it: aim at the inner part only.
        Vec2 margin{std::min(kEdgeMargin, (hi.x - lo.x) * 0.25f),
                    std::min(kEdgeMargin, (hi.y - lo.y) * 0.25f)};
        out.push_back({target, lo + margin, hi - margin});
    }
}

}  // namespace

Entity* Autoplayer::firstTarget(engine::Engine& engine, const std::vector<engine::Vec3>& points) const {
    std::vector<Shape> shapes;
    std::vector<Entity*> standing;
    for (Entity* enemy : engine.findAllWithTag("Enemy")) {
        if (!isStanding(*enemy)) continue;
        standing.push_back(enemy);
        for (const char* zone : {"HeadShot", "BodyShot"})
            if (Entity* z = enemy->findChild(zone); z && z->activeInHierarchy())
                addColliders(shapes, enemy, *z);
    }
    for (Entity* box : engine.findAllWithTag("GasBox")) {
        Vec2 p{box->position().x, box->position().y};
        // Measured to the nearest point of the enemy's body, wherever its origin sits.
        bool beside = std::any_of(standing.begin(), standing.end(), [&](const Entity* e) {
            auto [lo, hi] = e->get<engine::Collider>()->bounds();
            float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x}),
                  dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
            return std::hypot(dx, dy) <= kGasBoxReach;
        });
        if (beside) addColliders(shapes, box, *box);
    }
    // A lever that has been shot shows it: it stays flipped.
    for (const engine::Ref<game::SwitchTrigger>& lever : switches_)
        if (lever && !lever->isTrigger && lever->isActiveAndEnabled())
            addColliders(shapes, &lever->entity(), lever->entity());
    if (shapes.empty()) return nullptr;

    // The line drawn from the pivot ends at the first solid thing on its way, but the bullet leaves from the
    // muzzle beside it and has a body: it may meet ground, walls and crates that the line passes by.
    auto* physics = engine.findSystem<engine::PhysicsSystem>();
    engine::LayerMask solid = physics ? physics->mask({"Default"}) : engine::LayerMask{};
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Vec2 a{points[i].x, points[i].y}, b{points[i + 1].x, points[i + 1].y};
        bool blocked = false;
        Vec2 along = b - a;
        float length = along.length();
        if (physics && length > 0) {
            // The bullet has a body: it also stops on ground it only grazes.
            Vec2 dir = along * (1.0f / length), side{-dir.y * kBulletClearance, dir.x * kBulletClearance};
            float stop = length;
            for (Vec2 shift : {Vec2{}, side, -side}) {
                auto wall = physics->raycast(a + shift, dir, length, solid);
                if (wall && wall->entity().tag() != "ReflectObjects" && wall->distance < stop) {
                    stop = wall->distance;
                    blocked = true;
                }
            }
            b = a + dir * stop;
        }
        Entity* best = nullptr;
        float bestT = std::numeric_limits<float>::max();
        for (const Shape& s : shapes) {
            auto t = segmentEntersBox(a, b, s.lo, s.hi);
            if (t && *t < bestT) {
                bestT = *t;
                best = s.target;
            }
        }
        if (best || blocked) return best;
    }
    return nullptr;
}

void Autoplayer::lookAround(engine::Engine& engine) {
    Entity* controllerEntity = engine.findWithTag("GameController");
    controller_ = engine::Ref<game::GameController>(
        controllerEntity ? controllerEntity->get<game::GameController>() : nullptr);
    Entity* playerEntity = engine.findWithTag("Player");
    player_ = engine::Ref<game::PlayerController>(playerEntity ? playerEntity->get<game::PlayerController>()
                                                               : nullptr);
    Entity* lazer = engine.findWithTag("Lazer");
    line_ = engine::Ref<engine::PolylineRenderer>(lazer ? lazer->get<engine::PolylineRenderer>() : nullptr);
    switches_.clear();
    engine.forEachComponent([&](engine::Component& c) {
        if (auto* lever = dynamic_cast<game::SwitchTrigger*>(&c)) switches_.emplace_back(lever);
    });
}

std::vector<engine::Vec3> Autoplayer::shotPath(const std::vector<engine::Vec3>& line) const {
    std::vector<engine::Vec3> path = line;
    const game::PlayerController* player = player_.get();
    if (!player || !player->playerSkeletonAnim || !player->gunNose || path.size() < 2) return path;
    // The bullet leaves the gun's muzzle, parallel to the line drawn from the aim pivot.
    Vec2 muzzle = player->playerSkeletonAnim->boneWorldPosition(*player->gunNose);
    engine::Vec3 offset{muzzle.x - path[0].x, muzzle.y - path[0].y, 0};
    path[0] = path[0] + offset;
    path[1] = path[1] + offset;
    return path;
}

bool Autoplayer::pressButton(engine::Engine& engine, engine::Input& input, Entity* panel,
                             std::string_view operation) {
    auto* ui = engine.findSystem<engine::UISystem>();
    if (!ui || !panel || !panel->activeInHierarchy()) return false;
    int w = 0, h = 0;
    ui->screenSize(w, h);
    for (const engine::UISystem::Item& item : ui->layout(w, h)) {
        const engine::Button* button = item.entity->get<engine::Button>();
        if (!button || !button->isActiveAndEnabled() || !item.widget) continue;
        bool bound = std::any_of(button->onClick.begin(), button->onClick.end(),
                                 [&](const engine::UIBinding& b) { return b.operation == operation; });
        bool inside = false;
        for (const Entity* e = item.entity; e && !inside; e = e->parent()) inside = e == panel;
        if (!bound || !inside) continue;
        float r[4];
        item.widget->localRect(r);
        Vec2 centre = item.toScreen.apply({r[0] + r[2] * 0.5f, r[1] + r[3] * 0.5f});
        // Still popping in, or covered by something else: look again next frame.
        if (ui->hitTest(centre) != item.entity) return false;
        input.injectPress(centre);
        releasePending_ = true;
        releaseAt_ = centre;
        buttonPause_ = kButtonPause;
        return true;
    }
    return false;
}

void Autoplayer::tap(engine::Engine& engine, engine::Input& input) {
    auto* ui = engine.findSystem<engine::UISystem>();
    int w = 1280, h = 720;
    if (ui) ui->screenSize(w, h);
    // Any spot the UI leaves to the game: the middle of the screen, or higher up, or lower down.
    for (float fy : {0.5f, 0.3f, 0.7f}) {
        Vec2 spot{w * 0.5f, h * fy};
        if (ui && ui->hitTest(spot)) continue;
        input.injectPress(spot);
        releasePending_ = true;
        releaseAt_ = spot;
        return;
    }
}

void Autoplayer::beginFrame(engine::Engine& engine) {
    auto* input = engine.findSystem<engine::Input>();
    if (!input) return;
    if (releasePending_) {
        input->injectRelease(releaseAt_);
        releasePending_ = false;
        return;
    }
    if (buttonPause_ > 0) {
        --buttonPause_;
        return;
    }
    // Every level is a new scene: look it over once when it shows.
    if (!controller_) lookAround(engine);
    game::GameController* gc = controller_.get();
    if (!gc) return;

    if (gc->dialogWinGame && gc->dialogWinGame->activeInHierarchy()) {
        pressButton(engine, *input, gc->dialogWinGame.get(), "restart");
        return;
    }
    if (gc->dialogLoseGame && gc->dialogLoseGame->activeInHierarchy()) {
        pressButton(engine, *input, gc->dialogLoseGame.get(), "restart");
        return;
    }
    if (gc->menuUI && gc->menuUI->activeInHierarchy()) {
        pressButton(engine, *input, gc->menuUI.get(), "startGame");
        return;
    }

    const engine::PolylineRenderer* line = line_.get();
    if (!line || !line->isActiveAndEnabled() || line->points.size() < 2) return;
    // Whether the last tap fired shows on the strip: one icon fewer. A tap the gun refused (too soon after
    // the last shot) is simply tried again; a shot that left gets its flight time to land before the same
    // target is shot at again.
    double now = engine.time().time;
    if (checkShot_) {
        checkShot_ = false;
        if (gc->bulletLeft < bulletsBeforeTap_) {
            flying_ = tapped_;
            flyingUntil_ = now + kShotFlight;
        }
    }
    Entity* target = firstTarget(engine, shotPath(line->points));
    if (!target || (target == flying_.get() && now < flyingUntil_)) return;
    tap(engine, *input);
    tapped_ = engine::Ref<Entity>(target);
    bulletsBeforeTap_ = gc->bulletLeft;
    checkShot_ = true;
}

}  // namespace app
