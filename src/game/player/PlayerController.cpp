#include "game/player/PlayerController.h"

#include <algorithm>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/skeleton/Ragdoll2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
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

void PlayerController::init() {
    if (auto* old = get<engine::Ragdoll2D>()) engine().destroy(old);
    playerSkeletonAnim = get<engine::SkeletonAnimation>();
    if (!playerSkeletonAnim) {
        Log::error("PlayerController on '" + entity().name() + "': no SkeletonAnimation to dress");
        return;
    }
    int id = GameConstant::getEquipedCharacter();
    if (id < 0 || static_cast<size_t>(id) >= characterSkeletons.size() ||
        !characterSkeletons[static_cast<size_t>(id)]) {
        // A save from a build with more characters, or a broken one: dress as character 0 rather than crash.
        Log::error("PlayerController: no skeleton for equipped character " + std::to_string(id) + " (" +
                   std::to_string(characterSkeletons.size()) + " characters); using character 0");
        id = 0;
    }
    if (!characterSkeletons.empty())
        playerSkeletonAnim->setSkeletonData(characterSkeletons[static_cast<size_t>(id)]);
    gunHand = playerSkeletonAnim->findBone("hand2");
    gunNose = playerSkeletonAnim->findBone("Gun");
    faceIK = playerSkeletonAnim->findBone("face");
    if (!gunHand || !gunNose || !faceIK)
        Log::error("PlayerController: the skeleton of character " + std::to_string(id) +
                   " lacks one of the bones hand2, Gun, face");

    auto* ragdoll = entity().add<engine::Ragdoll2D>();
    ragdoll->rootMass = kRagdollRootMass;
    ragdoll->rotationLimit = kRagdollRotationLimit;
    ragdoll->massFalloffFactor = kRagdollMassFalloff;
    ragdoll->startingBoneName = "root";
    ragdoll->disableIK = true;
    ragdoll->colliderLayer = "Player";
    ragdoll->stopBoneNames.push_back("Gun");
    ragdoll2D = ragdoll;
}

void PlayerController::play(float speed, int track, const std::string& name, bool loop) {
    engine::SkeletonAnimation* anim = playerSkeletonAnim.get();
    if (!anim) return;  // reported by init
    anim->timeScale = speed;
    anim->setAnimation(track, name, loop);
}

void PlayerController::animIdle() { play(1, 0, idleAnimName, true); }

void PlayerController::animRun() {
    engine::SkeletonAnimation* anim = playerSkeletonAnim.get();
    if (!anim) return;
    anim->timeScale = 1;
    const engine::TrackEntry* playing = anim->current(0);
    if (playing && playing->name() == runAnimName) return;
    anim->setAnimation(0, runAnimName, true);
}

void PlayerController::animJump() { play(1, 0, jumpAnimName, false); }
void PlayerController::animJumpLookdown() { play(1, 0, jumpLookdownName, false); }
void PlayerController::animSlide() { play(1, 0, slideAnimName, false); }
void PlayerController::animReload() { play(1, 1, reloadAnimName, false); }
namespace {
// A somersault animation is 3 s long; at 3 / time it lasts the node's action time. A time of 0 would give an
// infinite speed, which the animation clock cannot take: a millisecond stands in for "at once".
float somersaultSpeed(float time) { return 3 / std::max(time, 0.001f); }
}  // namespace

void PlayerController::animJump360(float time) { play(somersaultSpeed(time), 0, jump360AnimName, false); }
void PlayerController::animJump360BackWard(float time) {
    play(somersaultSpeed(time), 0, jump360BackWard, false);
}

void PlayerController::setPlayerFacingRight(bool facingRight) {
    isFacingRight = facingRight;
    entity().setLocalScale(facingRight ? Vec2{1, 1} : Vec2{-1, 1});
}

bool PlayerController::checkPlayerFacingRight(Vec3 target) const {
    return target.x - entity().position().x >= 0;
}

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
        case ANIM::JUMP:
            animJump();
            break;
        case ANIM::RUN:
            animRun();
            break;
        case ANIM::SLIDE:
            animSlide();
            break;
        case ANIM::FALL:
            break;
        case ANIM::IDLE:
            animIdle();
            break;
        case ANIM::JUMP360:
        case ANIM::ROLL360:
            animJump360(current.actionTime);
            break;
        case ANIM::ROLL360BACKWARD:
            animJump360BackWard(current.actionTime);
            break;
        case ANIM::JUMPLOOKDOWN:
            animJumpLookdown();
            break;
    }
}

void PlayerController::playerDead() {
    IsDead = true;
    if (auto* box = entity().get<engine::BoxCollider>()) engine().destroy(box);
    if (ragdoll2D) ragdoll2D->apply();
    if (gameController) gameController->loseGame();
}

void PlayerController::registerType() {
    engine::TypeBuilder<PlayerController>("PlayerController")
        .field("characterSkeletons", &PlayerController::characterSkeletons)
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
