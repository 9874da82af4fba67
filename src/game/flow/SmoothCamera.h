// Follows the player's camera anchor with critically damped motion, after every other per-frame step; frames
// each shooting stretch so that what can be shot in it is on screen; and jolts the view on request (`shake`).
//
// Framing: from a little before a stretch's first node (START_SHOOT) to its last (END_SHOOT), and for as
// long as a loop that holds one goes round (a boss arena), the view takes in the stretch's targets, the
// colliders on the enemies', hit zones', mirrors' and hazards' layers of the stretch's segment that lie
// nearer to this stretch than to any other of the segment (enemies stand outside the segment's entity, so
// they go by the segment's span along x), the ground under the enemies, the player, and any mirror the sight
// bounces off meanwhile. It keeps the follow's own position where that already shows them all (look-ahead
// costs nothing then), slides just far enough where it does not, and zooms out only when they do not fit at
// the camera's own height, for the window's aspect. It eases in and out over `framingTime` seconds of real
// time, and from one stretch's targets to the next, so nothing jumps.
//
// Everything here moves only the view: no physics, timing or game state reads the camera, so a run plays the
// same whatever the window's shape.
#pragma once

#include <cmath>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class Collider;
}  // namespace engine

namespace game {

class GameController;
class Node;
class PlayerController;

class SmoothCamera : public engine::Component {
  public:
    /// World depth the camera keeps while following.
    static constexpr float kDepth = -10.0f;

    /// An axis-aligned box of the world: lower-left and upper-right corners.
    struct Box {
        engine::Vec2 lo, hi;
    };

    /// The camera follows the player; assembly switches it off, `startGame` on.
    bool canFollow = false;
    /// State of the damped motion, world units per second, carried between frames.
    engine::Vec3 velocity;
    /// Roughly the seconds of game time the camera takes to catch up with the anchor.
    float smoothTime = 0.3f;
    /// Seconds of real time the framing takes to ease in or out, and from one stretch's targets to the next.
    float framingTime = 1.2f;
    /// World units kept clear around every target, so none touches the edge of the screen.
    float framingMargin = 0.5f;
    /// World units of ground shown under an enemy's feet.
    float groundShown = 1.0f;
    /// World units added either side of an enemy's body box: its drawn back and gun arm reach past it.
    float bodyReach = 0.4f;
    /// Canvas units below the top of the screen kept clear of targets: the pause button, the ammunition
    /// strip and the boss's health bar are pinned there, at the same depth whatever the screen's shape.
    float topReserve = 100.0f;
    /// World units before a stretch's first node over which the framing eases in as the player comes; 0
    /// frames a stretch from its first node on.
    float leadDistance = 7.0f;
    /// A target farther than this from its stretch's path is not framed, world units.
    float targetReach = 20.0f;
    /// The most the framing zooms out: the view's height at most this many times the camera's own.
    float maxZoomOut = 2.0f;
    /// The scene controller, found through the entity tagged "GameController" when created.
    engine::Ref<GameController> gameController;

    void awake() override;
    void lateUpdate() override;

    /// Jolts the view by up to `strength` world units, fading to nothing over `seconds` of real time (so a
    /// hit-stop or slow motion does not hold it). A weaker shake while a stronger one runs is absorbed by
    /// it; a stronger one takes over. The jolt sits on top of the follow and is gone when it ends. Zero
    /// does nothing; a negative or non-finite value is refused with an error.
    void shake(float strength, float seconds);
    /// How far the view is jolted away from where the follow puts it this frame.
    engine::Vec2 shakeOffset() const { return shakeOffset_; }

    /// True while a stretch is framed (the framing may still be easing in).
    bool framing() const { return framing_; }
    /// How far the framing has eased in, 0 (plain follow) to 1.
    float framingWeight() const { return weight_; }
    /// The bounds of the targets of the stretch framed last (the boxes themselves, before any margin).
    const std::vector<Box>& framedTargets() const { return targets_; }

    /// Makes the class loadable from content as "SmoothCamera".
    static void registerType();

  private:
    /// Moves the jolt on by `dt` seconds of real time and returns the new offset.
    engine::Vec2 advanceShake(float dt);
    /// The stretch to frame now: the index of its first node in the controller's node list (-1 for none)
    /// and how far the framing should have eased in, 0 to 1.
    struct Stretch {
        int start = -1;
        float goal = 0;
    };
    Stretch stretchToFrame() const;
    /// Collects the targets of the stretch starting at node `start` into `targets_`.
    void collectTargets(int start);
    /// Adds the mirrors the sight bounces off this frame to `targets_`.
    void addSightBounces();
    /// Eases `targetBox_` toward the bounds of `targets_`.
    void easeTargetBox(float realDt);
    /// The framing's step: picks the stretch, eases in or out, sets the camera's height and returns where
    /// the view goes.
    engine::Vec3 frameStretch(const PlayerController& player, float realDt);
    /// The window's size in pixels (1280×720 with no render system).
    void screenSize(int& width, int& height) const;

    /// Where the follow alone puts the view, where the view was placed on top of it (framing and jolt), and
    /// the camera's own height: a view moved from outside since (a level's assembly, a tool) is taken as the
    /// new start of the follow.
    engine::Vec3 follow_;
    engine::Vec3 placed_{std::nanf(""), 0, 0};
    float baseHeight_ = -1;
    engine::Ref<engine::Camera> camera_;

    bool framing_ = false;
    float weight_ = 0;
    /// Node index of the stretch whose targets are collected, -1 for none.
    int framedStretch_ = -1;
    std::vector<Box> targets_;
    /// Where the player stands along the framed stretch.
    Box stretchPath_;
    bool hasStretchPath_ = false;
    /// The mirrors of the level, for the sight's bounces, and those already among the targets.
    std::vector<engine::Ref<engine::Collider>> mirrors_;
    std::vector<const engine::Collider*> mirrorsFramed_;
    /// The targets' bounds, eased from one stretch's to the next; valid once `hasTargetBox_`.
    Box targetBox_;
    Box targetBoxVelocity_;
    bool hasTargetBox_ = false;

    float shakeStrength_ = 0;
    float shakeSeconds_ = 0;
    float shakeElapsed_ = 0;
    engine::Vec2 shakeOffset_;
};

}  // namespace game
