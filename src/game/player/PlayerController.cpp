/*
 * Moves the player from node to node and runs the aiming phases. awake() finds the run and the aim
 * line and dresses the skeleton. changePlayerAction() stores the node pair, starts the node's
 * animation and calls applyAction(), which opens a slow-motion aiming phase at START_SHOOT and
 * closes it at NONE or END_SHOOT. While startAiming is set, update() sweeps the aim, feeds the
 * line and turns taps into bullets; playerRun() does the moving. playerDead() ends all this and
 * hands the body to the ragdoll.
 */
#include "game/player/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/Ragdoll2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "game/audio/SoundManager.h"
#include "game/bullets/PlayerBullet.h"
#include "game/course/LevelRun.h"
#include "game/course/MathParabola.h"
#include "game/enemies/Enemy1.h"
#include "game/player/EnemyInRangeCheck.h"
#include "game/player/ReflectRays.h"
#include "game/progress/GameConstant.h"

namespace game {

using engine::Log;
using engine::Vec2;
using engine::Vec3;
using ANIM = Node::ANIM_TYPE;

void PlayerController::awake() {
    IsDead = false;
    defaultFixedDeltaTime = kDefaultFixedDeltaTime;
    levelRun = LevelRun::find(engine(), "PlayerController");
    aimLazer = engine().findWithTag("Lazer");
    // Must come before animIdle(): play() does nothing until init() has found the
    // SkeletonAnimation, and the idle animation belongs to the equipped character's skeleton.
    init();
    animIdle();
    setPlayerFacingRight(true);
    // The delay starts as already served, so the first tap of the first aiming phase can fire at
    // once.
    countShootDelay = shootDelay;
}

void PlayerController::init() {
    // A ragdoll from an earlier call goes first, because a new one is added below on every
    // successful run.
    if (auto* old = get<engine::Ragdoll2D>()) engine().destroy(old);
    playerSkeletonAnim = get<engine::SkeletonAnimation>();
    if (!playerSkeletonAnim) {
        Log::error("PlayerController on '" + entity().name() + "': no SkeletonAnimation to dress");
        return;
    }
    int id = GameConstant::getEquipedCharacter();
    // With 3 skeletons the ids 0 to 2 pass; -1, 3 or an id whose entry is unset falls back to 0.
    if (id < 0 || static_cast<size_t>(id) >= characterSkeletons.size() ||
        !characterSkeletons[static_cast<size_t>(id)]) {
        // A save from a build with more characters, or a broken one: dress as character 0 rather than crash.
        Log::error("PlayerController: no skeleton for equipped character " + std::to_string(id) + " (" +
                   std::to_string(characterSkeletons.size()) + " characters); using character 0");
        id = 0;
    }
    // With an empty list the SkeletonAnimation keeps the data it has, and the bones below are
    // looked up in that.
    if (!characterSkeletons.empty())
        playerSkeletonAnim->setSkeletonData(characterSkeletons[static_cast<size_t>(id)]);
    // Looked up after the skeleton data is set, so that these are the bones of the equipped
    // character.
    gunHand = playerSkeletonAnim->findBone("hand2");
    gunNose = playerSkeletonAnim->findBone("Gun");
    faceIK = playerSkeletonAnim->findBone("face");
    if (!gunHand || !gunNose || !faceIK)
        Log::error("PlayerController: the skeleton of character " + std::to_string(id) +
                   " lacks one of the bones hand2, Gun, face");

    // Only prepared here; the body stays animated until playerDead() applies the ragdoll.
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

// The speed is set on the whole component, not on the track, so each call also replaces the speed
// the previous animation left behind.
void PlayerController::play(float speed, int track, const std::string& name, bool loop) {
    engine::SkeletonAnimation* anim = playerSkeletonAnim.get();
    if (!anim) return;  // reported by init
    anim->timeScale = speed;
    anim->setAnimation(track, name, loop);
}

void PlayerController::animIdle() { play(1, 0, idleAnimName, true); }

// Consecutive RUN nodes keep one loop going: setting the same animation again would start it over.
// The speed is reset even then, since a somersault may have changed it.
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
// Track 1, which shootBullet() uses too, so the body animation on track 0 is not replaced.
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

// Mirrors the whole entity through a negative x scale. Both axes are written, so any other size
// set on the entity is lost.
void PlayerController::setPlayerFacingRight(bool facingRight) {
    isFacingRight = facingRight;
    entity().setLocalScale(facingRight ? Vec2{1, 1} : Vec2{-1, 1});
}

bool PlayerController::checkPlayerFacingRight(Vec3 target) const {
    // A target straight above or below (difference 0) counts as being on the right.
    return target.x - entity().position().x >= 0;
}

void PlayerController::playerRun(Vec3 target) {
    if (!IsDead) moveToTarget(target);
}

void PlayerController::moveToTarget(Vec3 target) {
    float dt = engine().time().deltaTime;
    Node* from = currentNode.get();
    Node* to = nextNode.get();
    // On a jump node `target` is ignored: the path runs between the two stored nodes.
    // currentJumpTime is the share of the jump done, from 0 to 1; with a jumpTime of 0.5 a frame
    // of 0.02 s adds 0.04.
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
    // With a stride of 0.1, a target 0.3 away brings the player 0.1 closer, and one 0.08 away is
    // reached exactly. A distance of 0 also takes the landing branch, so a zero vector is never
    // normalized.
    float stride = playerSpeed * dt;
    // The last stride lands exactly on the target instead of at a rounded sum.
    Vec2 xy = remaining <= stride ? target.xy() : here.xy() + d.normalized() * stride;
    // Only x and y follow the target; the player keeps its own z.
    entity().setPosition({xy.x, xy.y, here.z});
}

void PlayerController::changePlayerAction(Node& current, Node& next) {
    // The share of the previous jump must not carry over, or the next jump would begin partway
    // along its arc.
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
        // No animation of its own: whatever was playing goes on through the fall.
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
    applyAction(current);
}

// ---------------------------------------------------------------- shooting phase

ReflectRays* PlayerController::aimLine() const { return aimLazer ? aimLazer->get<ReflectRays>() : nullptr; }

// START_SHOOT opens an aiming phase, NONE and END_SHOOT close it, and any other action leaves
// time, line and pose hook as they are. Only END_SHOOT lets the surviving enemies shoot back and
// moves the bullet display out.
void PlayerController::applyAction(Node& current) {
    using ACTION = Node::ACTION_TYPE;
    engine::Time& time = engine().time();
    if (current.actionType == ACTION::START_SHOOT) {
        time.timeScale = slowMotionTimeScale;
        // Shrinks the physics step with the time scale, so physics still runs as often per real
        // second: at a scale of 0.2, a step of 0.02 becomes 0.004. It multiplies the present
        // value, so setToNormalTime() has to run before the next START_SHOOT, or the step shrinks
        // twice.
        time.fixedDeltaTime *= slowMotionTimeScale;
        SoundManager::PlaySound("slow_time", true);
        if (levelRun) levelRun->bulletUIMoveIn();
        if (aimRotation) aimRotation->setRotation(current.startDegree);
        // `this` is the key under which the hook is taken off again below; until then
        // aimBoneUpdate() bends the pose towards the aim point.
        if (playerSkeletonAnim)
            playerSkeletonAnim->addLocalPoseHook(this,
                                                 [this](engine::SkeletonAnimation& a) { aimBoneUpdate(a); });
        startAiming = true;
        if (ReflectRays* line = aimLine()) line->active();
        return;
    }
    if (current.actionType != ACTION::NONE && current.actionType != ACTION::END_SHOOT) return;
    bool endShoot = current.actionType == ACTION::END_SHOOT;
    // Normal time comes back first, so the enemies' answer below starts at full speed.
    setToNormalTime();
    // A false result also proves that enemyInRangeCheck is set, because a missing tracker counts
    // as all dead; the pointer is used below on the strength of that.
    if (endShoot && !isAllEnemyDead()) {
        // A copy: the list belongs to the tracker, whose trigger handlers may change it.
        std::vector<engine::Ref<engine::Entity>> inReach = enemyInRangeCheck->enemyInRangeList;
        for (const engine::Ref<engine::Entity>& listed : inReach) {
            Enemy1* enemy = listed ? listed->get<Enemy1>() : nullptr;
            if (!enemy || enemy->IsDead) continue;
            enemy->prepareToShootBack = true;
            enemy->shootBack();
        }
    }
    if (endShoot && levelRun) levelRun->bulletUIMoveOut();
    if (playerSkeletonAnim) playerSkeletonAnim->removeLocalPoseHook(this);
    // An empty magazine is refilled on reaching a NONE or END_SHOOT node. Until then shootBullet()
    // returns without firing.
    if (levelRun && levelRun->bulletsLeft() <= 0) {
        animReload();
        levelRun->refillBullets();
    }
}

// Can be called outside an aiming phase as well: time is set to fixed values rather than scaled
// back, and startAiming lets the sound play once per phase. The pose hook is not touched here;
// applyAction() removes it.
void PlayerController::setToNormalTime() {
    if (ReflectRays* line = aimLine()) line->deactive();
    engine::Time& time = engine().time();
    time.timeScale = 1;
    time.fixedDeltaTime = defaultFixedDeltaTime;
    if (startAiming) {
        startAiming = false;
        SoundManager::PlaySound("normal_time", true);
    }
}

bool PlayerController::isAllEnemyDead() const {
    return !enemyInRangeCheck || enemyInRangeCheck->isAllEnemyDead();
}

void PlayerController::update() {
    if (IsDead) {
        // Death in the middle of an aiming phase: clearing startAiming makes this clean-up run
        // once, on the first update() after the death.
        if (startAiming) {
            // A run that saw the death owns time now (its death beat plays slowly); alone, time goes back.
            if (!levelRun) engine().time().timeScale = 1;
            startAiming = false;
            if (aimLazer)
                if (auto* polyline = aimLazer->get<engine::PolylineRenderer>()) polyline->setEnabled(false);
        }
        return;
    }
    if (!startAiming) {
        // A tap kept from a hit-stop must not fire at the start of the next aiming phase.
        tapInHold_ = false;
        return;
    }
    float dt = engine().time().deltaTime;
    // Counts game time, and only while aiming: a shootDelay of 0.1 at a time scale of 0.2 keeps
    // the player waiting 0.5 real seconds.
    countShootDelay += dt;
    if (aimRotation && currentNode && currentNode->actionTime != 0) {
        // Spreads the turn evenly over actionTime: from -30 to 60 degrees in 1.5 s, a frame of
        // 0.01 s turns the aim by 0.6 degrees. An actionTime of 0 is kept out above because of the
        // division. The angle is not clamped at endDegree; the sweep goes on for as long as the
        // phase lasts.
        float sweep = (currentNode->endDegree - currentNode->startDegree) * dt / currentNode->actionTime;
        aimRotation->setLocalRotation(aimRotation->localRotation() + sweep);
    }
    if (ReflectRays* line = aimLine(); line && aimRotation && aimPoint) {
        line->startPoint = aimRotation->position().xy();
        // The line is given two world positions: `direction` takes the place of aimPoint, not a
        // vector from startPoint.
        line->direction = aimPoint->position().xy();
    }
    auto* input = engine().findSystem<engine::Input>();
    bool tapped = input && input->pressBegan();
    // A tap during a hit-stop is kept for the frame the hold ends, where it fires as it would have in the
    // frame after the kill without one: the hold changes nothing of what the player's taps do.
    if (engine().time().held) {
        tapInHold_ = tapInHold_ || tapped;
        return;
    }
    tapped = tapped || std::exchange(tapInHold_, false);
    // A tap that comes before shootDelay has passed is dropped, not queued.
    if (tapped && countShootDelay >= shootDelay) {
        countShootDelay = 0;
        shootBullet();
    }
}

void PlayerController::shootBullet() {
    // Tested here as well as in update(), because content can call this method directly as an op.
    if (IsDead || !levelRun || levelRun->bulletsLeft() < 1) return;
    if (playerSkeletonAnim) playerSkeletonAnim->setAnimation(1, "Shoot", false);
    if (!gunNose || !aimRotation || !aimPoint) {
        Log::error("PlayerController: cannot shoot without the Gun bone, aimRotation and aimPoint");
        return;
    }
    Vec2 muzzle = playerSkeletonAnim->boneWorldPosition(*gunNose);
    // Measured from the aim pivot to the aim point, not from the muzzle, so the bullet starts at
    // the gun and flies parallel to the aim. A direction of (0, 1) gives a heading of 90 degrees,
    // (-1, 0) gives 180.
    Vec3 dir = (aimPoint->position() - aimRotation->position()).normalized();
    // Turned to its flight, not to the aim bone: the bone's world rotation ignores the player's mirror and
    // points backwards while the player faces left.
    float heading = std::atan2(dir.y, dir.x) * engine::kRadToDeg;
    engine::Entity* shot = engine().instantiate(bulletTemplate, Vec3{muzzle, 0}, heading);
    if (!shot) {
        Log::error("PlayerController: no bullet to fire (bulletTemplate)");
        return;
    }
    if (auto* bullet = shot->get<PlayerBullet>())
        bullet->fly({dir.x, dir.y});
    else
        Log::error("PlayerController: the bullet template '" + bulletTemplate->name() +
                   "' has no PlayerBullet");
    // Reached only when a bullet entity exists, so the failed attempts above are not reported to
    // the run.
    levelRun->shootBulletUI();
}

// Pose hook of the aiming phase: draws the gun hand, and under a condition the face, towards the
// aim point by a limited step per call.
void PlayerController::aimBoneUpdate(engine::SkeletonAnimation& animated) {
    if (!aimPoint || !gunHand) return;
    Vec3 aimWorld = aimPoint->position();
    // Bone positions are in skeleton space, so the aim point is converted before the two are
    // compared.
    Vec2 p = animated.worldToSkeleton(aimWorld.xy());
    float dt = engine().time().deltaTime;
    Vec2 hand = gunHand->skeletonPosition();
    Vec2 d = p - hand;
    float m = d.length();
    // Never longer than the way left, so the hand cannot overshoot: with 4 units allowed, a
    // distance of 10 moves it 4 and a distance of 3 moves it 3.
    float step = std::min(m, kAimBoneSpeed * dt);
    // Within the snap distance the hand is put on the point itself, which avoids normalizing a
    // vector of almost no length.
    gunHand->setSkeletonPosition(m < kAimBoneSnap ? p : hand + d.normalized() * step);
    // The test uses the world position, and both coordinates must be at least 1. The face takes
    // the hand's step, so it stops moving once the hand has arrived.
    if (faceIK && aimWorld.x >= 1 && aimWorld.y >= 1) {
        Vec2 face = faceIK->skeletonPosition();
        faceIK->setSkeletonPosition(face + (p - face).normalized() * step);
    }
}

void PlayerController::playerDead() {
    // Set first: from here on playerRun() and shootBullet() do nothing, and the next update()
    // closes an open aiming phase. The run hears of the death last, after the ragdoll has been
    // applied.
    IsDead = true;
    if (auto* box = entity().get<engine::BoxCollider>()) engine().destroy(box);
    if (ragdoll2D) ragdoll2D->apply();
    if (levelRun) levelRun->loseGame();
}

namespace {

/// What the player needs of the scene: a skeleton to dress, before it, and for every character the bones it
/// holds the gun and turns the face with, and every animation it plays.
void checkPlayer(const PlayerController& player, engine::RuleContext& rules) {
    const auto& components = player.entity().components();
    // Position of a component on the entity, found by address. With the skeleton at 2 and the
    // player at 1 the order is reported; with the skeleton at 0 it passes.
    auto indexOf = [&](const engine::Component* c) {
        return std::find_if(components.begin(), components.end(),
                            [&](const auto& own) { return own.get() == c; }) -
               components.begin();
    };
    const auto* skeleton = player.entity().get<engine::SkeletonAnimation>();
    if (!skeleton)
        rules.report(player.entity(), "components", "the player needs a SkeletonAnimation");
    else if (indexOf(skeleton) > indexOf(&player))
        rules.report(
            player, "",
            "the PlayerController must come after the SkeletonAnimation it dresses, or the skeleton's own "
            "set-up undoes the dressing");
    if (player.characterSkeletons.empty()) {
        rules.report(player, "characterSkeletons", "needs one skeleton per playable character");
        return;
    }
    // "Shoot" is added by hand because shootBullet() plays it by a fixed name, while the others
    // come from fields that content can change.
    const std::string animations[] = {player.idleAnimName,     player.runAnimName,     player.jumpAnimName,
                                      player.jumpLookdownName, player.jump360AnimName, player.jump360BackWard,
                                      player.slideAnimName,    player.reloadAnimName,  "Shoot"};
    for (size_t i = 0; i < player.characterSkeletons.size(); ++i) {
        const engine::SkeletonData* data = player.characterSkeletons[i].get();
        if (!data) continue;  // reported by the loader
        // Names the list entry at fault in the report, such as "characterSkeletons/1" for the
        // second character.
        const std::string where = "characterSkeletons/" + std::to_string(i);
        // init() looks up hand2, Gun and face, and its ragdoll starts at root and stops at Gun. A
        // negative index means the bone is absent.
        for (const char* bone : {"root", "hand2", "Gun", "face"})
            if (data->findBone(bone) < 0)
                rules.report(player, where, "skeleton '" + data->name + "' has no bone '" + bone + "'");
        for (const std::string& a : animations)
            if (!data->findAnimation(a))
                rules.report(player, where, "skeleton '" + data->name + "' has no animation '" + a + "'");
    }
}

}  // namespace

void PlayerController::registerType() {
    // The strings are the names content uses for these fields and ops, so renaming one here means
    // changing the content as well.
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
        .field("slowMotionTimeScale", &PlayerController::slowMotionTimeScale)
        .field("enemyInRangeCheck", &PlayerController::enemyInRangeCheck)
        .op("shootBullet", &PlayerController::shootBullet)
        .op("setToNormalTime", &PlayerController::setToNormalTime)
        .rule(checkPlayer);
}

}  // namespace game
