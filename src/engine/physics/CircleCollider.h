// A disc collider centred on the entity's origin plus the offset.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CircleCollider : public Collider {
  public:
    /// Radius in the entity's local units (scaled by the mean of the entity's absolute scales).
    float radius = 0.5f;
    /// Registers the class and its fields with the content loader.
    static void registerType();

  protected:
    void describe(ColliderDef& def) const override;
};

}  // namespace engine
