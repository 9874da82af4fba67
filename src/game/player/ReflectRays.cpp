/*
 * Traces a ray from the start point through its bounces and turns it into the vertices of a drawn
 * line. A rebuild casts the first segment, each bounce recurses into the next, and the finished
 * path is copied to the renderers at the end. The steps share one sweep holding the colliders of a
 * single segment, so a segment must be swept before anything is cast along it, and its end point
 * must be added before the next sweep replaces those colliders.
 */
#include "game/player/ReflectRays.h"

#include <string>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/render/SpriteRenderer.h"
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
    // Without physics the rebuild still runs, but makes no casts: the line is one straight
    // segment, with no bounce, stop or watch.
    physics_ = engine().findSystem<engine::PhysicsSystem>();
    if (!physics_) Log::error("ReflectRays: no physics system; the aim line meets nothing");
    if (int bullets = engine::Layers::index(kBulletLayer); physics_ && bullets >= 0)
        stopLayer = {physics_->world().matrix().masks[static_cast<size_t>(bullets)]};
    else if (physics_)
        Log::error(std::string("ReflectRays: no physics layer '") + kBulletLayer +
                   "'; the drawn aim line stops at nothing");
    // Worst case: the start, 101 bounce points and a final segment; reserved once, reused every frame.
    Points.reserve(static_cast<size_t>(maxReflections) + 3);
    // The drawn copy never outgrows the path, because the stop point takes the place of at least
    // one vertex that is left out.
    drawn_.reserve(Points.capacity());
    engine::Entity* mark = engine().createEntity(kStopMarkName, &entity());
    stopMark = mark->add<engine::SpriteRenderer>();
    stopMark->sprite = kStopMarkSprite;
    stopMark->size = {kStopMarkSize, kStopMarkSize};
    // Over the line it ends.
    stopMark->sortingOrder = (lr ? lr->sortingOrder : 0) + 1;
    stopMark->setEnabled(false);
}

// The stop mark is not shown here, since only a rebuild knows whether the line stops. Forgetting
// the watched enemy keeps one left over from an earlier phase from being released by the first
// segment that misses.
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
    if (stopMark) stopMark->setEnabled(false);
}

void ReflectRays::update() {
    if (isActive) rebuild();
}

void ReflectRays::rebuild() {
    Vec2 dir = (direction - startPoint).normalized();
    auto distance = static_cast<float>(defaultRayDistance);
    currentReflections = 0;
    Points.clear();
    stop_.reset();
    // Triggers (hit zones, gas boxes, levers) let a bullet through; reflective surfaces bounce it on.
    stops_ = {stopLayer.bits & ~reflectLayer.bits};
    // This may come before the sweep because a first point ends no segment and is not tested.
    addPoint(startPoint);
    std::optional<RaycastHit> first;
    if (physics_) {
        // The first segment is drawn as far as `Infinity` when nothing reflects it.
        sweep(startPoint, startPoint + dir * std::max(static_cast<float>(Infinity), distance));
        // Rays reach only `defaultRayDistance`: with 8, a mirror 10 units away causes no bounce,
        // although the line is drawn 12 units long.
        first = physics_->raycast(sweep_, startPoint, dir, distance, reflectLayer);
    }
    if (first) {
        ReflectFurther(startPoint, *first);
    } else {
        if (physics_) watch(physics_->raycast(sweep_, startPoint, dir, distance, checkEnemyLayer));
        addPoint(startPoint + dir * static_cast<float>(Infinity));
    }
    show();
}

void ReflectRays::sweep(Vec2 from, Vec2 to) {
    physics_->sweep(from, to, reflectLayer | checkEnemyLayer | stops_, sweep_);
}

void ReflectRays::addPoint(Vec2 p) {
    Points.push_back({p.x, p.y, 0});
    // Once the line has stopped, later points are still stored for the path, but the drawn count
    // stays frozen. If the third point lies behind a wall, the count stays at 2 and the wall point
    // becomes the third drawn vertex.
    if (Points.size() == 1 || stop_) {
        if (!stop_) drawnPoints_ = Points.size();
        return;
    }
    Vec2 from = Points[Points.size() - 2].xy(), along = p - from;
    float length = along.length();
    if (physics_ && length > 0)
        if (auto wall = physics_->raycast(sweep_, from, along, length, stops_, false)) {
            stop_ = wall->point;
            return;
        }
    drawnPoints_ = Points.size();
}

void ReflectRays::show() {
    drawn_.assign(Points.begin(), Points.begin() + static_cast<std::ptrdiff_t>(drawnPoints_));
    if (stop_) drawn_.push_back({stop_->x, stop_->y, 0});
    if (lr) lr->points.assign(drawn_.begin(), drawn_.end());
    // The glow and the mark follow the line's own flag, which the player controller switches off alone at
    // death.
    bool drawn = lr && lr->enabled();
    if (glowLine) {
        glowLine->points.assign(drawn_.begin(), drawn_.end());
        glowLine->setEnabled(drawn);
    }
    if (stopMark) {
        if (stop_) stopMark->entity().setPosition({stop_->x, stop_->y, 0});
        stopMark->setEnabled(drawn && stop_);
    }
}

// Needs `physics_`, which holds because only a ray hit leads here. The limit is tested before the
// point is added: with `maxReflections` at 1, the calls that see counts 0 and 1 each add a bounce,
// and the one that sees 2 returns, ending the path at the last bounce.
void ReflectRays::ReflectFurther(Vec2 origin, const RaycastHit& hit) {
    if (currentReflections > maxReflections) return;
    addPoint(hit.point);
    currentReflections += 1;
    // The reflection needs the incoming direction: (0.6, -0.8) onto a floor with normal (0, 1)
    // leaves as (0.6, 0.8).
    Vec2 in = (hit.point - origin).normalized();
    Vec2 r = engine::reflect(in, hit.normal);
    Vec2 o = hit.point + r * kBounceOffset;
    auto distance = static_cast<float>(defaultRayDistance);
    // From the bounce point (where the stop test starts) to the end of the rays cast from just past it.
    sweep(hit.point, o + r * (distance + kBounceOffset));
    // Kept in a local, since the recursive call refills `sweep_` while its `hit` parameter still
    // refers to this result.
    std::optional<RaycastHit> next = physics_->raycast(sweep_, o, r, distance, reflectLayer);
    watch(physics_->raycast(sweep_, o, r, distance, checkEnemyLayer));
    if (next)
        ReflectFurther(hit.point, *next);
    else
        addPoint(hit.point + r * distance);
}

// Runs once per cast segment, in path order, so the enemy put on alert is the first one met. While
// one is on alert, further hits change nothing.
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
    // Only an enemy whose flag is still raised fires; forgetting it afterwards frees the watch for
    // the next one.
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
