// The built-in player's judgement: from what a player sees in one frame — the home menu and the outcome
// panels, the drawn sight, the targets standing along it, the ammunition strip, the clock — it decides to
// press a button, to tap, or to wait, as a careful player would. It starts each level from the home menu,
// taps while the shot along the sight (with its ricochets) runs into a standing enemy's hit zone, a gas box
// beside a standing enemy or an unused switch, continues after a win and retries after a loss.
//
// Plain values in, a decision out: no engine, scene or window, so every rule here is tested on its own.
// It looks at nothing a player could not see (not the seed, not the course beyond the sight).
// AutoplayView reads these values from the scene; the app's driver carries the decision out.
//
// Floor: the autoplay floor: the built-in player's planner and the scene reading that feeds it. It stands
// on flow and hazards (and so on everything below them); the tools stand on it. The planner itself needs
// only the engine's math.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace game {

/// Names one target for as long as it exists; the reader never gives one name to two targets, not even
/// across scenes. 0 names none.
using AutoplayTargetId = std::uint64_t;

/// An axis-aligned box in world units: lower-left and upper-right corners.
struct AutoplayBox {
    engine::Vec2 lo, hi;
};

/// An enemy on screen (the boss included).
struct AutoplayEnemy {
    AutoplayTargetId id = 0;
    /// Its body box is on; the kill switches it off as the body collapses, so only a standing enemy counts.
    bool standing = false;
    /// The bounds of its body box, the measure of what stands beside it (meaningful while standing).
    AutoplayBox body;
    /// The bounds of its hit zones' shapes that show, head first, then body.
    std::vector<AutoplayBox> zones;
};

/// A gas box on screen: it counts as a target only beside a standing enemy.
struct AutoplayGasBox {
    AutoplayTargetId id = 0;
    /// Its centre, world units.
    engine::Vec2 position;
    /// The bounds of its shapes.
    std::vector<AutoplayBox> shapes;
};

/// A switch on screen: a lever that has been shot stays flipped, and counts no more.
struct AutoplaySwitch {
    AutoplayTargetId id = 0;
    bool used = false;
    /// The bounds of its shapes.
    std::vector<AutoplayBox> shapes;
};

/// The first solid thing a ray meets.
struct AutoplayWallHit {
    /// World units from the ray's origin.
    float distance = 0;
    /// A mirror: the sight bounces off it (and shows the bounce), so it does not end the shot.
    bool mirror = false;
};

/// The level's solid things (ground, platforms, crates, mirrors) as the shooter sees them. Asked rather than
/// listed, so that a reader can answer from the physics world and agree with the bullet to the bit.
class AutoplayWalls {
  public:
    /// The nearest solid thing along the ray from `origin` in the unit `direction`, within `length` world
    /// units; none when the way is clear. A thing the ray starts inside is not reported.
    virtual std::optional<AutoplayWallHit> firstAlong(engine::Vec2 origin, engine::Vec2 direction,
                                                      float length) const = 0;

  protected:
    ~AutoplayWalls() = default;
};

/// The screens with a button the planner presses.
enum class AutoplayPanel { HOME_MENU, WIN_GAME, LOSE_GAME };

/// Everything the planner looks at in one frame.
struct AutoplayScreen {
    /// Which screens show.
    bool homeMenu = false, winPanel = false, losePanel = false;
    /// The aim line as drawn, world positions in path order from the aim pivot; fewer than two points when
    /// it is not drawn.
    std::vector<engine::Vec2> sight;
    /// The gun's muzzle, world units, where the bullet really leaves; none when it cannot be seen.
    std::optional<engine::Vec2> muzzle;
    /// Bullets left as the ammunition strip shows them.
    int bulletsShown = 0;
    /// Game seconds (scaled time since the start).
    double time = 0;
    /// Real seconds since the start: what a person's reactions take, slow motion or not.
    double realTime = 0;
    /// The part of the world the screen shows (world units); none when nothing is drawn.
    std::optional<AutoplayBox> view;
    /// The targets on screen, each list in the order the scene gives them (ties go to the earlier one).
    std::vector<AutoplayEnemy> enemies;
    std::vector<AutoplayGasBox> gasBoxes;
    std::vector<AutoplaySwitch> switches;
    /// The solid things; null: nothing is solid.
    const AutoplayWalls* walls = nullptr;
};

/// What a shot meets first: the target, the shape of it that it enters, and where the leg of the path that
/// enters it starts (the muzzle or the last bounce), from where the target is seen.
struct AutoplayHit {
    AutoplayTargetId target = 0;
    AutoplayBox shape;
    engine::Vec2 from;
};

/// What to do this frame.
struct AutoplayDecision {
    enum class Action { WAIT, TAP, PRESS };
    Action action = Action::WAIT;
    /// PRESS: the screen whose button to press, and the operation that button is bound to.
    AutoplayPanel panel = AutoplayPanel::HOME_MENU;
    std::string_view operation;
    /// TAP: the target the shot is meant for.
    AutoplayTargetId target = 0;
};

/// What became of the last tap, shared by the built-in players: whether it fired shows on the strip a frame
/// later (one bullet fewer), and a shot that left has its target to itself for a while.
class AutoplayShotWatch {
  public:
    enum class Tap { NONE, FIRED, REFUSED };
    /// Looks at the strip if a tap waits to be looked at: FIRED leaves its target to the shot until
    /// `flight` game seconds from now, REFUSED (the gun not ready) says it can be made again; NONE otherwise.
    Tap look(const AutoplayScreen& screen, double flight);
    /// A tap at `target` is made now.
    void tapped(AutoplayTargetId target, const AutoplayScreen& screen);
    /// `target`'s shot is still in flight at game time `time`.
    bool inFlight(AutoplayTargetId target, double time) const { return target == flying_ && time < flyingUntil_; }
    /// The target of the last tap.
    AutoplayTargetId last() const { return tapped_; }

  private:
    AutoplayTargetId tapped_ = 0;
    int bulletsBeforeTap_ = 0;
    bool checkShot_ = false;
    AutoplayTargetId flying_ = 0;
    double flyingUntil_ = 0;
};

class AutoplayPlanner {
  public:
    /// How far from a standing enemy's body a gas box still counts as beside it, world units: the content's
    /// blast (radius 1.3, half a unit below the box) reaches about this far.
    static constexpr float kGasBoxReach = 1.5f;
    /// Game seconds a shot is given to reach its target before the target is shot at again: the longest
    /// drawn path, 12 world units, at the bullets' speed of 30 units per second, with some margin.
    static constexpr double kShotFlight = 0.5;
    /// World units kept clear of a target's edges: a shot grazing an edge may pass beside it.
    static constexpr float kEdgeMargin = 0.1f;
    /// Half the width of ground a bullet cannot pass beside, world units: its radius (0.07) and some.
    static constexpr float kBulletClearance = 0.12f;

    /// This frame's decision. An outcome panel's button comes first, then the home menu's; with the sight
    /// drawn, a tap when the shot meets a target. Whether the last tap fired shows on the strip (one bullet
    /// fewer): a tap the gun refused (too soon after the last shot) is simply tried again, a shot that left
    /// is given `kShotFlight` to land before its target is shot at again. A TAP is remembered as made.
    AutoplayDecision decide(const AutoplayScreen& screen);

    /// The button to press while a panel or the home menu shows: an outcome panel's restart first, then
    /// the home menu's start; none while neither shows.
    static std::optional<AutoplayDecision> press(const AutoplayScreen& screen);

    /// What a shot along `path` (world positions in path order) meets first among the screen's targets: a
    /// standing enemy's hit zone, a gas box beside a standing enemy or an unused switch; 0 when a wall comes
    /// first or it meets none of them.
    static AutoplayTargetId firstTarget(const AutoplayScreen& screen, const std::vector<engine::Vec2>& path);
    /// The same, with the shape it enters and where that leg of the path starts; none for 0.
    static std::optional<AutoplayHit> firstHit(const AutoplayScreen& screen,
                                               const std::vector<engine::Vec2>& path);

    /// The path the bullet itself takes: the drawn `sight` with its first segment moved from the aim pivot
    /// to the `muzzle` (the line is drawn from the pivot, the bullet leaves from the muzzle, parallel to it);
    /// unchanged without a muzzle or with fewer than two points.
    static std::vector<engine::Vec2> shotPath(const std::vector<engine::Vec2>& sight,
                                              std::optional<engine::Vec2> muzzle);

  private:
    AutoplayShotWatch watch_;
};

}  // namespace game
