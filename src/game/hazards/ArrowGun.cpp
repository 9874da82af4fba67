/*
 * Firing and swinging are split: a shot sends the arrow off at once and sets a flag, and the
 * per-frame update reads that flag to turn the launcher step by step.
 */
#include "game/hazards/ArrowGun.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/hazards/GunArrowBullet.h"

namespace game {

void ArrowGun::shootArrow() {
    // Set before the arrow is checked, so the launcher swings even when there is nothing to fire.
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
    // fmod keeps the sign, so -5 becomes 355 here and counts as past the limit.
    if (angle < 0) angle += 360.0f;
    // The last step may overshoot: from 0 the launcher goes 18, then 21, and stops there.
    if (angle < kSwingLimit) laucher->setLocalRotation(laucher->localRotation() + kSwingStep);
}

void ArrowGun::registerType() {
    engine::TypeBuilder<ArrowGun>("ArrowGun")
        .field("arrow", &ArrowGun::arrow)
        .field("laucher", &ArrowGun::laucher)
        .op("shootArrow", &ArrowGun::shootArrow)
        .rule([](const ArrowGun& gun, engine::RuleContext& rules) {
            if (!gun.arrow || !gun.arrow->get<GunArrowBullet>())
                rules.report(gun, "arrow", "must name an entity with a GunArrowBullet");
            const auto& children = gun.entity().children();
            // One direct child must have both the tag and the collider.
            if (std::none_of(children.begin(), children.end(), [](const engine::Entity* c) {
                    return c->tag() == "ArrowGun" && c->get<engine::Collider>();
                }))
                rules.report(gun, "",
                             "an arrow gun needs a direct child tagged \"ArrowGun\" with a collider for its "
                             "switch's detector");
        });
}

}  // namespace game
