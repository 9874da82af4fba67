#include "game/player/ReflectRays.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/PolylineRenderer.h"
#include "game/enemies/Enemy1.h"
#include "game/enemies/HitZone.h"

namespace game {

using engine::Log;
using engine::RaycastHit;
using engine::Vec2;
using engine::Vec3;

void ReflectRays::awake() {
    lr = get<engine::PolylineRenderer>();
    if (!lr) Log::error("ReflectRays on '" + entity().name() + "': no PolylineRenderer to draw the aim line");
    physics_ = engine().findSystem<engine::PhysicsSystem>();
    if (!physics_) Log::error("ReflectRays: no physics system; the aim line meets nothing");
    // Worst case: the start, 101 bounce points and a final segment; reserved once, reused every frame.
    Points.reserve(static_cast<size_t>(maxReflections) + 3);
}

void ReflectRays::active() {
    isActive = true;
    if (lr) lr->setEnabled(true);
    if (glowLine) glowLine->setEnabled(true);
    lastCheckedEnemy.reset();
}

void ReflectRays::deactive() {
    isActive = false;
    if (lr) lr->setEnabled(false);
    if (glowLine) glowLine->setEnabled(false);
}

void ReflectRays::update() {
    if (isActive) rebuild();
}

void ReflectRays::rebuild() {
    Vec2 dir = (direction - startPoint).normalized();
    auto distance = static_cast<float>(defaultRayDistance);
    std::optional<RaycastHit> first;
    if (physics_) first = physics_->raycast(startPoint, dir, distance, reflectLayer);
    currentReflections = 0;
    Points.clear();
    Points.push_back({startPoint.x, startPoint.y, 0});
    if (first) {
        ReflectFurther(startPoint, *first);
    } else {
        if (physics_) watch(physics_->raycast(startPoint, dir, distance, checkEnemyLayer));
        Vec2 end = startPoint + dir * static_cast<float>(Infinity);
        Points.push_back({end.x, end.y, 0});
    }
    if (lr) lr->points.assign(Points.begin(), Points.end());
    if (glowLine) {
        glowLine->points.assign(Points.begin(), Points.end());
        // Follows the line's own flag, which the player controller switches off alone at death.
        glowLine->setEnabled(lr && lr->enabled());
    }
}

void ReflectRays::ReflectFurther(Vec2 origin, const RaycastHit& hit) {
    if (currentReflections > maxReflections) return;
    Points.push_back({hit.point.x, hit.point.y, 0});
    currentReflections += 1;
    Vec2 in = (hit.point - origin).normalized();
    Vec2 r = engine::reflect(in, hit.normal);
    Vec2 o = hit.point + r * kBounceOffset;
    auto distance = static_cast<float>(defaultRayDistance);
    std::optional<RaycastHit> next = physics_->raycast(o, r, distance, reflectLayer);
    watch(physics_->raycast(o, r, distance, checkEnemyLayer));
    if (next) {
        ReflectFurther(hit.point, *next);
    } else {
        Vec2 end = hit.point + r * distance;
        Points.push_back({end.x, end.y, 0});
    }
}

void ReflectRays::watch(const std::optional<RaycastHit>& hit) {
    if (hit) {
        if (lastCheckedEnemy) return;
        engine::Entity& watched = hit->entity();
        lastCheckedEnemy = &watched;
        if (auto* enemy = watched.get<Enemy1>()) enemy->prepareToShootBack = true;
        if (auto* boss = watched.get<BossTarget>()) boss->setPrepareToShootBack(true);
        return;
    }
    engine::Entity* watched = lastCheckedEnemy.get();
    if (!watched) return;
    if (auto* enemy = watched->get<Enemy1>(); enemy && enemy->prepareToShootBack) {
        enemy->shootBack();
        lastCheckedEnemy.reset();
        return;
    }
    if (auto* boss = watched->get<BossTarget>(); boss && boss->isPreparedToShootBack()) {
        boss->shootBack();
        lastCheckedEnemy.reset();
    }
}

void ReflectRays::registerType() {
    engine::TypeBuilder<ReflectRays>("ReflectRays")
        .field("maxReflections", &ReflectRays::maxReflections)
        .field("reflectLayer", &ReflectRays::reflectLayer)
        .field("checkEnemyLayer", &ReflectRays::checkEnemyLayer)
        .field("defaultRayDistance", &ReflectRays::defaultRayDistance)
        .field("glowLine", &ReflectRays::glowLine)
        .op("active", &ReflectRays::active)
        .op("deactive", &ReflectRays::deactive);
}

}  // namespace game
