// The trigger area that moves with the player and lists the enemies within reach, so the player controller
// can tell whether every enemy in reach is dead.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"

namespace game {

class EnemyInRangeCheck : public engine::Component {
  public:
    /// Enemy entities (tag "Enemy") whose collider is inside the area, in order of entry, once per entry.
    /// Entries of destroyed entities read as null and count as dead.
    std::vector<engine::Ref<engine::Entity>> enemyInRangeList;

    /// False at the first listed enemy whose Enemy1 is alive; true otherwise (empty, bosses only, or gone).
    bool isAllEnemyDead() const;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    /// Makes the class loadable from content as "EnemyInRangeCheck".
    static void registerType();
};

}  // namespace game
