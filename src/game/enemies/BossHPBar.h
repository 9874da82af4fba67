// The boss's health bar on the gameplay UI: keeps its own count of the boss's hit points and shows what is
// left as the fill of a sprite widget.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SpriteWidget;
}

namespace game {

class BossHPBar : public engine::Component {
  public:
    /// The bar; its fill amount (0 to 1) is `currentHP` ÷ `totalHP`.
    engine::Ref<engine::SpriteWidget> hpFill;
    /// The boss's hit points at level start.
    float totalHP = 0;
    /// Hit points left as the bar counts them; never below 0.
    float currentHP = 0;

    /// `totalHP` = `currentHP` = `amount`; the bar shows full.
    void setTotalHP(float amount);
    /// Takes `amount` off `currentHP` (stopping at 0) and redraws the fill.
    void decreaseHP(float amount);

    /// Makes the class loadable from content as "BossHPBar".
    static void registerType();
};

}  // namespace game
