#include "game/hazards/ArrowGun.h"

#include <cmath>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "game/hazards/GunArrowBullet.h"

namespace game {

void ArrowGun::shootArrow() {
    startShotAnim = true;
    GunArrowBullet* bullet = arrow ? arrow->get<GunArrowBullet>() : nullptr;
    if (!bullet) {
        engine::Log::error("ArrowGun '" + entity().name() + "': no arrow with a GunArrowBullet to fire");
        return;
    }
    bullet->fly({1, 0});
}

void ArrowGun::update() {
    if (!startShotAnim || !laucher) return;
    float angle = std::fmod(laucher->localRotation(), 360.0f);
    if (angle < 0) angle += 360.0f;
    if (angle < kSwingLimit) laucher->setLocalRotation(laucher->localRotation() + kSwingStep);
}

void ArrowGun::registerType() {
    engine::TypeBuilder<ArrowGun>("ArrowGun")
        .field("arrow", &ArrowGun::arrow)
        .field("laucher", &ArrowGun::laucher)
        .op("shootArrow", &ArrowGun::shootArrow);
}

}  // namespace game
