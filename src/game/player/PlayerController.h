// The player character: dresses the player entity as the equipped character, moves it from path node to
// path node (straight runs and parabolic jumps), plays the animations each leg asks for, faces it left or
// right, and turns it into a ragdoll when it is killed.
//
// Lifecycle: awake finds its partners, dresses the character, idles facing right. The run loop then calls
// `playerRun` every frame and `changePlayerAction` at every node; `playerDead` ends it for this scene.
//
// Floor: the player floor: the runner, its sight and its reach. It stands on enemies (its targets) and
// below, not on hazards; the run is reached through LevelRun.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "game/course/Node.h"

namespace engine {
class Bone;
class Ragdoll2D;
class SkeletonAnimation;
class SkeletonData;
}  // namespace engine

namespace game {

class EnemyInRangeCheck;
class LevelRun;
class ReflectRays;

class PlayerController : public engine::Component {
  public:
    /// Global time scale of a shooting phase.
    static constexpr float kSlowMotionTimeScale = 0.3f;
    /// Fixed physics step outside shooting phases, seconds.
    static constexpr float kDefaultFixedDeltaTime = 0.02f;

    /// Settings of the ragdoll that `init` adds: see Ragdoll2D.
    static constexpr float kRagdollRootMass = 10;
    static constexpr float kRagdollRotationLimit = 20;
    static constexpr float kRagdollMassFalloff = 0.01f;

    /// One skeleton per playable character, indexed by character id.
    std::vector<std::shared_ptr<const engine::SkeletonData>> characterSkeletons;
    /// Name of the idle animation.
    std::string idleAnimName = "idle";
    /// Name of the run animation.
    std::string runAnimName = "run";
    /// Name of the jump animation.
    std::string jumpAnimName = "jump";
    /// Name of the jump-while-looking-down animation.
    std::string jumpLookdownName = "jumpLookdown";
    /// Name of the forward somersault animation.
    std::string jump360AnimName = "jump360";
    /// Name of the backward somersault animation.
    std::string jump360BackWard = "jump360Backward";
    /// Name of the slide animation.
    std::string slideAnimName = "slide";
    /// Name of the reload animation.
    std::string reloadAnimName = "reload";
    /// The entity's own skeletal animation, found at `init`.
    engine::Ref<engine::SkeletonAnimation> playerSkeletonAnim;
    /// The scene controller, found through the entity tagged "GameController" when created.
    engine::Ref<LevelRun> levelRun;
    /// Last facing set by `setPlayerFacingRight`.
    bool isFacingRight = true;
    /// Running speed on straight legs, world units per second of game time.
    float playerSpeed = 5;
    /// The ragdoll that takes over the skeleton at death, added at `init`.
    engine::Ref<engine::Ragdoll2D> ragdoll2D;
    /// The entity whose position the camera follows.
    engine::Ref<engine::Entity> camPosition;
    /// Progress of the current jump, 0 to 1.
    float currentJumpTime = 0;
    /// The node at which the current leg started; none before the first node.
    engine::Ref<Node> currentNode;
    /// The node at which the current leg ends.
    engine::Ref<Node> nextNode;
    /// The bone "hand2", moved toward the aim point while aiming; found at `init`, valid until the next.
    engine::Bone* gunHand = nullptr;
    /// The bone "face", moved toward the aim point while aiming.
    engine::Bone* faceIK = nullptr;
    /// The bone "Gun"; bullets leave from its position.
    engine::Bone* gunNose = nullptr;
    /// The aim pivot; its rotation is the aim angle.
    engine::Ref<engine::Entity> aimRotation;
    /// A point that turns with the aim pivot; pivot to point is the aim direction.
    engine::Ref<engine::Entity> aimPoint;
    /// The aim line entity (tag "Lazer"), found when created.
    engine::Ref<engine::Entity> aimLazer;
    /// True during a shooting phase.
    bool startAiming = false;
    /// Minimum time between two shots, seconds of game time.
    float shootDelay = 0.5f;
    /// Time since the last shot, seconds of game time; `shootDelay` at creation so the first tap fires.
    float countShootDelay = 0;
    /// The template of the player's bullet.
    engine::TemplateRef bulletTemplate;
    /// Set once the player is killed; never cleared in a scene.
    bool IsDead = false;
    /// Global time scale during a shooting phase.
    float slowMotionTimeScale = kSlowMotionTimeScale;
    /// Fixed physics step outside shooting phases, seconds; reset at creation.
    float defaultFixedDeltaTime = kDefaultFixedDeltaTime;
    /// The tracker of enemies within reach.
    engine::Ref<EnemyInRangeCheck> enemyInRangeCheck;
    /// Fastest the gun hand and face follow the aim point, skeleton units per second of game time.
    static constexpr float kAimBoneSpeed = 4.0f;
    /// Closer than this the gun hand snaps onto the aim point, skeleton units.
    static constexpr float kAimBoneSnap = 0.1f;

    /// Dresses the entity as the equipped character: its skeleton and a fresh ragdoll. Sets no animation.
    void init();
    /// Idle, looping, on track 0 at speed 1.
    void animIdle();
    /// Run, looping, on track 0 at speed 1; not restarted when already running.
    void animRun();
    /// Jump, once, on track 0 at speed 1.
    void animJump();
    /// Jump looking down, once, on track 0 at speed 1.
    void animJumpLookdown();
    /// Slide, once, on track 0 at speed 1.
    void animSlide();
    /// Reload, once, on track 1 (over the body's animation) at speed 1.
    void animReload();
    /// Forward somersault, once, on track 0 at speed 3 / `time` (a 3 s animation lasts `time` seconds).
    void animJump360(float time);
    /// Backward somersault, once, on track 0 at speed 3 / `time`.
    void animJump360BackWard(float time);

    /// Faces right (scale (1, 1)) or left (scale (−1, 1), a mirror).
    void setPlayerFacingRight(bool facingRight);
    /// True when `target` lies at or to the right of the player.
    bool checkPlayerFacingRight(engine::Vec3 target) const;
    /// One frame of movement toward `target` (or along the jump arc); nothing once dead.
    void playerRun(engine::Vec3 target);
    /// One frame of movement: a jump leg follows its arc from `currentNode` to `nextNode`; any other leg
    /// moves straight toward `target` in x and y at `playerSpeed`, never past it, depth unchanged.
    void moveToTarget(engine::Vec3 target);
    /// The player reached `current`; `next` is the node after it. Applies the animation of `current`'s
    /// leg and starts it.
    void changePlayerAction(Node& current, Node& next);
    /// Kills the player: the body collider goes, the ragdoll takes over, and the level is lost.
    void playerDead();
    /// Ends slow motion: the aim line hides, time scale 1 and the default fixed step; "normal_time" plays
    /// only when a shooting phase was running.
    void setToNormalTime();
    /// True when no enemy in reach is alive (see EnemyInRangeCheck); true without a tracker.
    bool isAllEnemyDead() const;
    /// Fires one bullet from the gun bone along the aim and counts it off the strip; nothing when dead or
    /// out of bullets.
    void shootBullet();
    /// The local-pose hook while aiming: moves the gun hand (and, above x ≥ 1 and y ≥ 1, the face) toward
    /// the aim point at `kAimBoneSpeed`, in skeleton space.
    void aimBoneUpdate(engine::SkeletonAnimation& animated);

    /// While aiming: the shot delay counts, the aim sweeps, the aim line follows, a tap fires.
    void update() override;

    void awake() override;

    /// Makes the class loadable from content as "PlayerController".
    static void registerType();

  private:
    /// Sets the playback speed, then `name` on `track`; nothing without a skeleton (reported by `init`).
    void play(float speed, int track, const std::string& name, bool loop);
    /// The action half of `changePlayerAction`: starts or ends a shooting phase.
    void applyAction(Node& current);
    /// The aim line's component on `aimLazer`, or null.
    ReflectRays* aimLine() const;

    /// A tap came while a hit-stop held game time: it fires as the hold ends.
    bool tapInHold_ = false;
};

}  // namespace game
