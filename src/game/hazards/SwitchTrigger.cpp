/*
 * Turns the first bullet that enters the lever into the release of a ball or an arrow. The
 * contraption must have been stored through setBallObject() or setArrowGunObject(), or set in
 * content, before triggerTheSwitch() runs, since the lever is used up either way.
 */
#include "game/hazards/SwitchTrigger.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/hazards/ArrowGun.h"
#include "game/hazards/MetalBall.h"

namespace game {

void SwitchTrigger::start() { isTrigger = false; }

void SwitchTrigger::onTriggerEnter(engine::Collider& other) {
    engine::Log::info("SwitchTrigger: " + other.entity().name());
    if (other.entity().tag() == "Bullet") triggerTheSwitch();
}

void SwitchTrigger::triggerTheSwitch() {
    if (isTrigger) return;
    engine::Log::info("triggerTheSwitch ");
    // Set before the release, so a second bullet, or a call that comes back here during the
    // release, does nothing.
    isTrigger = true;
    // Both the reference and itemType must match: a METAL_BALL switch that knows only an arrow gun
    // releases nothing, yet still flips.
    if (metalBall && itemType == ITEM_TYPE::METAL_BALL) {
        if (MetalBall* ball = metalBall->get<MetalBall>()) ball->activeMetalBall();
    } else if (arrowGun && itemType == ITEM_TYPE::ARROW_GUN) {
        if (ArrowGun* gun = arrowGun->get<ArrowGun>()) gun->shootArrow();
    }
    entity().setLocalRotation(kFlippedRotation);
}

engine::Vec3 SwitchTrigger::hintPosition() const { return entity().position(); }

void SwitchTrigger::registerType() {
    engine::TypeBuilder<SwitchTrigger>("SwitchTrigger")
        .enumField("itemType", &SwitchTrigger::itemType, {{"METAL_BALL", 0}, {"ARROW_GUN", 1}})
        .field("metalBall", &SwitchTrigger::metalBall)
        .field("arrowGun", &SwitchTrigger::arrowGun)
        .op("triggerTheSwitch", &SwitchTrigger::triggerTheSwitch)
        .rule([](const SwitchTrigger& lever, engine::RuleContext& rules) {
            const engine::Collider* c = lever.entity().get<engine::Collider>();
            if (!c || !c->isTrigger) rules.report(lever, "", "a switch needs a trigger collider for bullets");
        });
}

}  // namespace game
