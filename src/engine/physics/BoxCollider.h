// A rectangle collider centred on the entity's origin plus the offset.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
  public:
    /// Full width and height in the entity's local units.
    Vec2 size{1, 1};
    /// Registers the class and its fields with the content loader.
    static void registerType();

  protected:
    void describe(ColliderDef& def) const override;
};

}  // namespace engine
