/*
 * Keeps a list of the enemies inside a trigger area and tells whether one of them still lives.
 * Entering adds a reference, leaving removes one, and isAllEnemyDead() reads the list without
 * changing it.
 */
#include "game/player/EnemyInRangeCheck.h"

#include <algorithm>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/enemies/Enemy1.h"

namespace game {

using engine::Log;

void EnemyInRangeCheck::onTriggerEnter(engine::Collider& other) {
    engine::Entity& e = other.entity();
    Log::info("EnemyInRangeCheck: entered " + e.name());
    // No check for duplicates: an enemy that enters with two colliders is listed twice, and each
    // exit takes one entry off, so it stays listed until both have left.
    if (e.tag() == "Enemy") enemyInRangeList.emplace_back(&e);
}

void EnemyInRangeCheck::onTriggerExit(engine::Collider& other) {
    engine::Entity& e = other.entity();
    Log::info("EnemyInRangeCheck: left " + e.name());
    if (e.tag() == "Enemy") {
        auto it = std::find_if(enemyInRangeList.begin(), enemyInRangeList.end(),
                               [&e](const engine::Ref<engine::Entity>& listed) { return listed == &e; });
        // An exit without a matching entry changes nothing; erase() must not be given end().
        if (it != enemyInRangeList.end()) enemyInRangeList.erase(it);
    }
    Log::info("enemyInRangeList  " + std::to_string(enemyInRangeList.size()));
}

bool EnemyInRangeCheck::isAllEnemyDead() const {
    for (const engine::Ref<engine::Entity>& listed : enemyInRangeList) {
        const engine::Entity* e = listed.get();  // a destroyed enemy reads as null: dead
        const Enemy1* enemy = e ? e->get<Enemy1>() : nullptr;
        // Entities tagged "Enemy" but without Enemy1 are passed over, so they never hold the
        // result at false.
        if (enemy && !enemy->IsDead) return false;
    }
    return true;
}

void EnemyInRangeCheck::registerType() { engine::TypeBuilder<EnemyInRangeCheck>("EnemyInRangeCheck"); }

}  // namespace game
