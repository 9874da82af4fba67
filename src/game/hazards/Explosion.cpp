/*
 * A short-lived trigger area that passes the blast on to whatever enters it, picking the effect by
 * the entity's tag and component.
 */
#include "game/hazards/Explosion.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/enemies/Enemy1.h"
#include "game/hazards/GasBox.h"

namespace game {

// Removes the whole entity, not just this component.
void Explosion::start() { engine().destroy(&entity(), kLifetime); }

void Explosion::onTriggerEnter(engine::Collider& other) {
    engine::Entity& hit = other.entity();
    engine::Log::info("Explosion: " + hit.name());
    if (hit.tag() == "Enemy")
        if (Enemy1* enemy = hit.get<Enemy1>()) enemy->onHitByExplosion();
    // Only raises the box's flag; nothing else is done to the box here.
    if (hit.tag() == "GasBox")
        if (GasBox* box = hit.get<GasBox>()) box->allowBlow = true;
}

void Explosion::registerType() { engine::TypeBuilder<Explosion>("Explosion"); }

}  // namespace game
