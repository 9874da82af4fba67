/*
 * Runs a gas box's fuse and its explosion. blow() just raises allowBlow; update() then counts
 * delayedTime down and hands over to delayedBlow(), which puts the blast area and the effect into
 * the scene and destroys the box. registerType() opens the fields and two methods to content and
 * checks the box's set-up.
 */
#include "game/hazards/GasBox.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/progress/Vibration.h"

namespace game {

void GasBox::start() { allowBlow = false; }

void GasBox::blow() { allowBlow = true; }

void GasBox::update() {
    if (!allowBlow) return;
    // Game time, so slow motion stretches the fuse: 0.1 s at a time scale of 0.5 lasts 0.2 real
    // seconds.
    delayedTime -= engine().time().deltaTime;
    if (delayedTime > 0) return;
    // Cleared before the explosion, so a further update() of this box would return at the top
    // instead of exploding again.
    allowBlow = false;
    delayedTime = kFuseSeconds;
    delayedBlow();
}

void GasBox::delayedBlow() {
    // Read once for both spawns: a box at y 2 puts the blast area at y 1.5 and the effect at y 2.
    engine::Vec3 at = entity().position();
    if (explosionRange)
        engine().instantiate(explosionRange, at - engine::Vec3(0, kBlastDrop, 0));
    else
        engine::Log::error("GasBox '" + entity().name() + "': no explosionRange; its blast harms nothing");
    if (effectExplosion) engine().instantiate(effectExplosion, at);
    Vibration::feel(engine(), Vibration::Moment::EXPLOSION);
    engine().destroy(&entity());
}

engine::Vec3 GasBox::hintPosition() const { return entity().position(); }

void GasBox::disableCollision() {
    int layer = engine::Layers::index("DisableCollision");
    // A negative index means the layer name is unknown; the box then stays in its present layer.
    if (layer < 0) {
        engine::Log::error("GasBox '" + entity().name() + "': there is no physics layer DisableCollision");
        return;
    }
    entity().setLayer(layer);
}

void GasBox::registerType() {
    engine::TypeBuilder<GasBox>("GasBox")
        .field("explosionRange", &GasBox::explosionRange)
        .field("effectExplosion", &GasBox::effectExplosion)
        .field("delayedTime", &GasBox::delayedTime)
        .op("blow", &GasBox::blow)
        .op("disableCollision", &GasBox::disableCollision)
        .rule([](const GasBox& box, engine::RuleContext& rules) {
            const engine::Collider* c = box.entity().get<engine::Collider>();
            if (box.entity().tag() != "GasBox" || !c || !c->isTrigger)
                rules.report(box, "", "a gas box must be tagged \"GasBox\" and have a trigger collider");
            if (!box.explosionRange)
                rules.report(box, "explosionRange", "is not set: the blast harms nothing");
        });
}

}  // namespace game
