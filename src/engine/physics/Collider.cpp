/*
 * Ties a collider component's lifetime to the physics system. The first enable attaches it; once
 * it is registered, enabling and disabling only switch the existing shape, and destroying it
 * detaches it. While system_ is null, bounds are empty and refreshing, disabling and destroying do
 * nothing.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

std::pair<Vec2, Vec2> Collider::bounds() const {
    return system_ ? system_->world().bounds(id_) : std::pair<Vec2, Vec2>{};
}

void Collider::refreshShape() {
    if (system_) system_->refresh(*this);
}

void Collider::onEnable() {
    if (registered_) {
        if (system_) system_->world().setColliderEnabled(id_, true);
        return;
    }
    if (PhysicsSystem* physics = engine().findSystem<PhysicsSystem>())
        physics->attach(*this);
    else
        Log::error("physics: collider on '" + entity().name() + "' but the engine has no physics system");
}

void Collider::onDisable() {
    if (system_) system_->world().setColliderEnabled(id_, false);
}

void Collider::onDestroy() {
    if (system_) system_->detach(*this);
}

}  // namespace engine
