// One icon of the ammunition strip: shows whether its bullet is still in the magazine.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"

namespace game {

class BulletUI : public engine::Component {
  public:
    /// The bullet-present picture; active while that bullet is still in the magazine.
    engine::Ref<engine::Entity> bulletAvailableUI;

    /// The bullet was fired: the picture goes.
    void removeBulletUI();
    /// The magazine was refilled: the picture returns.
    void refillBullet();

    /// A new icon starts full.
    void awake() override;

    /// Makes the class loadable from content as "BulletUI".
    static void registerType();
};

}  // namespace game
