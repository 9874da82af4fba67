/*
 * Keeps the bar's own tally of hit points and turns it into a fill fraction. Set the total before
 * taking damage off, because the fraction is measured against it.
 */
#include "game/enemies/BossHPBar.h"

#include <string>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "engine/ui/SpriteWidget.h"

namespace game {

void BossHPBar::setTotalHP(float amount) {
    totalHP = amount;
    currentHP = amount;
    if (hpFill) hpFill->setFillAmount(1);
}

void BossHPBar::decreaseHP(float amount) {
    currentHP -= amount;
    // Logged before the clamp, so an overkill shows as a negative number here.
    engine::Log::info("currentHP  " + std::to_string(currentHP));
    if (currentHP <= 0) currentHP = 0;
    // The tally is already updated at this point, so a missing widget costs only the display. With
    // one, 15 left of 20 fills 0.75.
    if (!hpFill) {
        engine::Log::error("BossHPBar: hpFill is not set; the bar cannot show the hit points");
        return;
    }
    // A bar that was never given a total shows empty rather than dividing by zero.
    hpFill->setFillAmount(totalHP > 0 ? currentHP / totalHP : 0.0f);
}

void BossHPBar::registerType() {
    engine::TypeBuilder<BossHPBar>("BossHPBar")
        .field("hpFill", &BossHPBar::hpFill)
        .field("totalHP", &BossHPBar::totalHP)
        .field("currentHP", &BossHPBar::currentHP);
}

}  // namespace game
