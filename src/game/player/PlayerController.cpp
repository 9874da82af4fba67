#include "game/player/PlayerController.h"

#include <algorithm>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "game/flow/GameConstant.h"
#include "game/flow/GameController.h"
#include "game/player/MathParabola.h"

namespace game {

using engine::Log;
using engine::Vec2;
using engine::Vec3;
using ANIM = Node::ANIM_TYPE;

void PlayerController::awake() {
    IsDead = false;
    defaultFixedDeltaTime = kDefaultFixedDeltaTime;
    engine::Entity* holder = engine().findWithTag("GameController");
    gameController = holder ? holder->get<GameController>() : nullptr;
    if (!gameController) Log::error("PlayerController: no GameController on an entity tagged GameController");
    aimLazer = engine().findWithTag("Lazer");
    init();
    animIdle();
    setPlayerFacingRight(true);
    countShootDelay = shootDelay;
}

void PlayerController::init() {}

void PlayerController::animIdle() {}
void PlayerController::animRun() {}
void PlayerController::animJump() {}
void PlayerController::animJumpLookdown() {}
void PlayerController::animSlide() {}
void PlayerController::animReload() {}
void PlayerController::animJump360(float) {}
void PlayerController::animJump360BackWard(float) {}

void PlayerController::setPlayerFacingRight(bool facingRight) {
    isFacingRight = facingRight;
    entity().setLocalScale(facingRight ? Vec2{1, 1} : Vec2{-1, 1});
}

bool PlayerController::checkPlayerFacingRight(Vec3 target) const { return target.x - entity().position().x >= 0; }

void PlayerController::playerRun(Vec3 target) {
    if (!IsDead) moveToTarget(target);
}

void PlayerController::moveToTarget(Vec3 target) {
    float dt = engine().time().deltaTime;
    Node* from = currentNode.get();
    Node* to = nextNode.get();
    if (from && to && Node::isJump(from->animationType)) {
        // A jump time of 0 lands at once: the progress is clamped rather than divided by zero.
        currentJumpTime = from->jumpTime > 0 ? std::min(currentJumpTime + dt / from->jumpTime, 1.0f) : 1.0f;
        entity().setPosition(MathParabola::Parabola(from->entity().position(), to->entity().position(),
                                                    from->jumpForce, currentJumpTime));
        return;
    }
    Vec3 here = entity().position();
    Vec2 d = target.xy() - here.xy();
    float remaining = d.length();
    float stride = playerSpeed * dt;
    // The last stride lands exactly on the target instead of at a rounded sum.
    Vec2 xy = remaining <= stride ? target.xy() : here.xy() + d.normalized() * stride;
    entity().setPosition({xy.x, xy.y, here.z});
}

void PlayerController::changePlayerAction(Node& current, Node& next) {
    currentJumpTime = 0;
    currentNode = &current;
    nextNode = &next;
    switch (current.animationType) {
        case ANIM::JUMP: animJump(); break;
        case ANIM::RUN: animRun(); break;
        case ANIM::SLIDE: animSlide(); break;
        case ANIM::FALL: break;
        case ANIM::IDLE: animIdle(); break;
        case ANIM::JUMP360:
        case ANIM::ROLL360: animJump360(current.actionTime); break;
        case ANIM::ROLL360BACKWARD: animJump360BackWard(current.actionTime); break;
        case ANIM::JUMPLOOKDOWN: animJumpLookdown(); break;
    }
}

void PlayerController::playerDead() {
    IsDead = true;
    if (auto* box = entity().get<engine::BoxCollider>()) engine().destroy(box);
    if (gameController) gameController->loseGame();
}

void PlayerController::registerType() {
    engine::TypeBuilder<PlayerController>("PlayerController")
        .field("idleAnimName", &PlayerController::idleAnimName)
        .field("runAnimName", &PlayerController::runAnimName)
        .field("jumpAnimName", &PlayerController::jumpAnimName)
        .field("jumpLookdownName", &PlayerController::jumpLookdownName)
        .field("jump360AnimName", &PlayerController::jump360AnimName)
        .field("jump360BackWard", &PlayerController::jump360BackWard)
        .field("slideAnimName", &PlayerController::slideAnimName)
        .field("reloadAnimName", &PlayerController::reloadAnimName)
        .field("playerSpeed", &PlayerController::playerSpeed)
        .field("camPosition", &PlayerController::camPosition)
        .field("aimRotation", &PlayerController::aimRotation)
        .field("aimPoint", &PlayerController::aimPoint)
        .field("shootDelay", &PlayerController::shootDelay)
        .field("bulletTemplate", &PlayerController::bulletTemplate)
        .field("slowMotionTimeScale", &PlayerController::slowMotionTimeScale);
}

}  // namespace game
