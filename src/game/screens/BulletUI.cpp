/*
 * Shows a bullet by activating one picture entity at waking and on refill, and hides it when the
 * bullet is fired; an unset picture is logged once at waking and skipped after that.
 */
#include "game/screens/BulletUI.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"

namespace game {

void BulletUI::awake() {
    if (!bulletAvailableUI)
        engine::Log::error("BulletUI on '" + entity().name() +
                           "': bulletAvailableUI is not set; the icon shows no bullet");
    refillBullet();
}

void BulletUI::removeBulletUI() {
    if (bulletAvailableUI) bulletAvailableUI->setActive(false);
}

void BulletUI::refillBullet() {
    if (bulletAvailableUI) bulletAvailableUI->setActive(true);
}

void BulletUI::registerType() {
    engine::TypeBuilder<BulletUI>("BulletUI").field("bulletAvailableUI", &BulletUI::bulletAvailableUI);
}

}  // namespace game
