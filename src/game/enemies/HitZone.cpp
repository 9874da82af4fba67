/*
 * Turns a bullet's entry into one hit on the zone's parent, and checks that content gives targets
 * the parts this needs. The bullet carries its own spent flag, which all zones share, so the first
 * zone to handle it takes the hit. The subclass hook runs last, once the parent has reacted.
 */
#include "game/enemies/HitZone.h"

#include "engine/content/ContentRules.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "game/bullets/PlayerBullet.h"
#include "game/enemies/Enemy1.h"

namespace game {

using engine::Vec2;

void HitZone::onTriggerEnter(engine::Collider& other) {
    engine::Entity& bulletEntity = other.entity();
    if (bulletEntity.tag() != "Bullet") return;
    engine::Log::info(logLine_);
    PlayerBullet* bullet = bulletEntity.get<PlayerBullet>();
    if (!bullet) {
        engine::Log::warning("HitZone: '" + bulletEntity.name() +
                             "' is tagged Bullet but has no PlayerBullet");
        return;
    }
    if (bullet->isDamageDealed) return;
    // Marked before the parent is looked up, so overlapping head and body zones cannot both count
    // one bullet; it is spent even if no target is found.
    bullet->isDamageDealed = true;
    engine::RigidBody* body = other.attachedRigidBody();
    // The physics body's velocity is preferred, with the bullet's own as the fallback. A bullet at
    // 20 m/s gives a force of 5.
    Vec2 force = (body ? body->getVelocity() : bullet->velocity()) / kForceDivisor;
    Vec2 pos = entity().position().xy();
    engine::Entity* parent = entity().parent();
    if (!parent) return;
    bool landed = false;
    if (auto* enemy = parent->get<Enemy1>()) {
        // Read before the hit is passed on: the hit may kill, and the killing shot must still
        // count as landed.
        landed = !enemy->IsDead;
        enemy->onHitByBullet(force, pos);
    }
    if (auto* boss = parent->get<BossTarget>()) {
        landed = !boss->isDead();
        boss->onHitByBullet(force, pos, bullet->attackDamage);
    }
    if (landed) onHitLanded();
}

// Problems are reported one by one without stopping, so a single pass lists all that a target
// lacks.
void HitZone::checkTarget(const engine::Entity& target, std::initializer_list<std::string_view> animations,
                          engine::RuleContext& rules) {
    if (target.tag() != "Enemy") rules.report(target, "tag", "an enemy's root must be tagged \"Enemy\"");
    const auto* anim = target.get<engine::SkeletonAnimation>();
    if (!anim || !anim->skeletonData) {
        rules.report(target, "components", "an enemy needs a SkeletonAnimation with its skeleton");
    } else {
        for (std::string_view a : animations)
            if (!anim->skeletonData->findAnimation(a))
                rules.report(*anim, "", "its skeleton has no animation '" + std::string(a) + "'");
    }
    for (const char* zone : {"HeadShot", "BodyShot"}) {
        const engine::Entity* z = target.findChild(zone);
        const engine::Collider* c = z ? z->get<engine::Collider>() : nullptr;
        if (!c || !c->isTrigger)
            rules.report(target, "children",
                         std::string("needs a direct child \"") + zone + "\" with a trigger collider");
        else if (!z->get<HitZone>())
            rules.report(target, "children",
                         std::string("its child \"") + zone + "\" needs a HeadShotCheck or BodyShotCheck");
    }
}

}  // namespace game
