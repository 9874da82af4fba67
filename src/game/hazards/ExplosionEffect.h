// The visual blast of a gas box: its sprite swells from `startScale` to `endScale` while fading out over
// `lifetime` game seconds, then the effect removes itself.
#pragma once

#include "engine/core/Component.h"

namespace game {

class ExplosionEffect : public engine::Component {
  public:
    /// Game seconds from creation to removal.
    float lifetime = 0.45f;
    /// Scale of the entity when the blast appears.
    float startScale = 0.4f;
    /// Scale of the entity when it has faded out.
    float endScale = 1.6f;

    void start() override;
    void update() override;

    /// Makes the class loadable from content as "ExplosionEffect".
    static void registerType();

  private:
    float age_ = 0;
};

}  // namespace game
