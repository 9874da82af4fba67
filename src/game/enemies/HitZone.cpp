#include "game/enemies/HitZone.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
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
    bullet->isDamageDealed = true;
    engine::RigidBody* body = other.attachedRigidBody();
    Vec2 force = (body ? body->getVelocity() : bullet->velocity()) / kForceDivisor;
    Vec2 pos = entity().position().xy();
    engine::Entity* parent = entity().parent();
    if (!parent) return;
    if (auto* enemy = parent->get<Enemy1>()) enemy->onHitByBullet(force, pos);
    if (auto* boss = parent->get<BossTarget>()) boss->onHitByBullet(force, pos, bullet->attackDamage);
}

}  // namespace game
