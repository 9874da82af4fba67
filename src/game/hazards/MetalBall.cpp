/*
 * Holds a ball in place and lets it drop on demand. start() makes the ball's body kinematic,
 * activeMetalBall() makes it dynamic again, and both get the body through bodyOf().
 */
#include "game/hazards/MetalBall.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/hazards/MetalBallCollideCheck.h"

namespace game {

namespace {

// Logs and returns null when the ball is unset or has no RigidBody, so callers must test the
// result.
engine::RigidBody* bodyOf(const engine::Ref<engine::Entity>& ball, const engine::Entity& owner) {
    engine::RigidBody* body = ball ? ball->get<engine::RigidBody>() : nullptr;
    if (!body) engine::Log::error("MetalBall '" + owner.name() + "': mBall has no RigidBody");
    return body;
}

}  // namespace

void MetalBall::start() {
    isActive = false;
    if (engine::RigidBody* body = bodyOf(mBall, entity())) body->setKinematic(true);
}

void MetalBall::activeMetalBall() {
    if (isActive) return;
    // Set before the body is looked up: a ball without a body is reported by the first call, and
    // later calls return at once.
    isActive = true;
    engine::RigidBody* body = bodyOf(mBall, entity());
    if (!body) return;
    engine::Log::info(std::string(" activeMetalBall ") + (body->isKinematic() ? "True" : "False"));
    body->setKinematic(false);
}

void MetalBall::registerType() {
    engine::TypeBuilder<MetalBall>("MetalBall")
        .field("mBall", &MetalBall::mBall)
        .op("activeMetalBall", &MetalBall::activeMetalBall)
        .rule([](const MetalBall& rig, engine::RuleContext& rules) {
            const engine::Entity* ball = rig.mBall.get();
            // The ball must be a direct child because SwitchFindItem hands the parent of the ball
            // it meets to the switch, which looks for MetalBall there.
            if (!ball || ball->parent() != &rig.entity() || ball->tag() != "MetalBall" ||
                !ball->get<engine::RigidBody>() || !ball->get<engine::Collider>() ||
                !ball->get<MetalBallCollideCheck>())
                rules.report(
                    rig, "mBall",
                    "must name a direct child tagged \"MetalBall\" with a RigidBody, a collider and a "
                    "MetalBallCollideCheck");
        });
}

}  // namespace game
