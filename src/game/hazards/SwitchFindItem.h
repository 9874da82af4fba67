// A switch's detector: a trigger area that tells its switch which metal ball or arrow gun overlaps it, so
// a switch needs no reference set by hand. A later find of the same kind replaces the earlier one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"

namespace game {

class SwitchFindItem : public engine::Component {
  public:
    /// The lever entity whose SwitchTrigger is told what was found.
    engine::Ref<engine::Entity> mSwitch;

    /// A ball (tag "MetalBall") or a gun part (tag "ArrowGun"): its parent becomes the switch's contraption.
    void onTriggerEnter(engine::Collider& other) override;

    /// Makes the class loadable from content as "SwitchFindItem".
    static void registerType();
};

}  // namespace game
