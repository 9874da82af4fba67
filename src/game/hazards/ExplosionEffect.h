// The visual blast of a gas box: its sprite swells from `startScale` to `endScale` while fading out over
// `lifetime` game seconds, then the effect removes itself. As it appears, a bright flash lights the screen
// around it for a moment and the view shakes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class ExplosionEffect : public engine::Component {
  public:
    /// Game seconds from creation to removal.
    float lifetime = 0.45f;
    /// Scale of the entity when the blast appears.
    float startScale = 0.4f;
    /// Scale of the entity when it has faded out.
    float endScale = 1.6f;
    /// The flash: a child sprite drawn at its own size in the world whatever the blast's scale, fading
    /// from its colour to nothing over `flashSeconds`. Optional.
    engine::Ref<engine::SpriteRenderer> flash;
    /// Real seconds the flash lasts: a flash is as brief in slow motion as in normal play.
    float flashSeconds = 0.16f;
    /// How far the flash swells over its life, as a factor of its size.
    float flashGrowth = 1.3f;
    /// World units the view is jolted by as the blast appears (0: no shake).
    float shakeStrength = 0.3f;
    /// Real seconds the shake takes to die out.
    float shakeSeconds = 0.35f;

    /// Sets the start scale, schedules the removal, starts the shake.
    void start() override;
    void update() override;

    /// Makes the class loadable from content as "ExplosionEffect".
    static void registerType();

  private:
    float age_ = 0;
    float flashAge_ = 0;
    float flashAlpha_ = 1;
};

}  // namespace game
