/*
 * Links a switch to the contraption that overlaps its detector. The tag of the entering collider's
 * entity tells a ball from a gun, and the matching setter of SwitchTrigger receives that entity's
 * parent.
 */
#include "game/hazards/SwitchFindItem.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/hazards/SwitchTrigger.h"

namespace game {

void SwitchFindItem::onTriggerEnter(engine::Collider& other) {
    engine::Entity& found = other.entity();
    bool ball = found.tag() == "MetalBall";
    bool gun = !ball && found.tag() == "ArrowGun";
    if (!ball && !gun) return;
    if (gun) engine::Log::info("Detect Arrow " + found.name());
    // Looked up at each find, so it is the SwitchTrigger that mSwitch carries at that moment.
    SwitchTrigger* lever = mSwitch ? mSwitch->get<SwitchTrigger>() : nullptr;
    if (!lever) {
        engine::Log::error("SwitchFindItem '" + entity().name() + "': mSwitch has no SwitchTrigger; '" +
                           found.name() + "' is not handed on");
        return;
    }
    // The tagged entity is a part of the contraption; the parent is handed on because
    // SwitchTrigger looks for MetalBall or ArrowGun on the entity it was given.
    if (ball)
        lever->setBallObject(found.parent());
    else
        lever->setArrowGunObject(found.parent());
}

void SwitchFindItem::registerType() {
    engine::TypeBuilder<SwitchFindItem>("SwitchFindItem")
        .field("mSwitch", &SwitchFindItem::mSwitch)
        .rule([](const SwitchFindItem& detector, engine::RuleContext& rules) {
            const engine::Collider* c = detector.entity().get<engine::Collider>();
            if (!c || !c->isTrigger) rules.report(detector, "", "a switch detector needs a trigger collider");
            if (!detector.mSwitch || !detector.mSwitch->get<SwitchTrigger>())
                rules.report(detector, "mSwitch", "must name an entity with a SwitchTrigger");
        });
}

}  // namespace game
