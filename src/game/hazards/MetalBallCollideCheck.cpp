/*
 * Passes the ball's contacts on to enemies: the tag is tested first, then Enemy1, so an entity
 * tagged "Enemy" without that component is left alone.
 */
#include "game/hazards/MetalBallCollideCheck.h"

#include "engine/content/TypeBuilder.h"
#include "engine/physics/Collision.h"
#include "game/enemies/Enemy1.h"

namespace game {

void MetalBallCollideCheck::onCollisionStart(const engine::Collision& collision) {
    engine::Entity& other = collision.otherEntity();
    if (other.tag() != "Enemy") return;
    if (Enemy1* enemy = other.get<Enemy1>()) enemy->onHitByMetalBall();
}

void MetalBallCollideCheck::registerType() {
    engine::TypeBuilder<MetalBallCollideCheck>("MetalBallCollideCheck");
}

}  // namespace game
