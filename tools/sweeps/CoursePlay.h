// One segment of a level played in the real game, headless: the MainGame scene as the game loads it, its
// course made of a start segment run three times and then the segment under test (a boss arena after one
// start), enemies, hazards, bullets and the player as their templates build them, and the built-in player's
// hands on the input. Nothing of the rules of play is written here: the tool only sets up the course, turns
// the knobs a level designer turns (a stretch's sweep, the shot timer the stretch starts with) and watches.
//
// A stretch is the part of the path from a START_SHOOT node to the node where the aiming ends. The run is
// stepped until the player heads for a stretch without aiming (`approach`); from there a forked copy of the
// process plays each candidate (`play`), so every candidate starts from the very same state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/services/AdSdk.h"

namespace engine {
class Engine;
class Entity;
}  // namespace engine

namespace game {
class GameController;
class Node;
class PlayerController;
}  // namespace game

namespace sweeps {

/// What a course is made of.
struct CourseDef {
    /// Content folders, searched in order.
    std::vector<std::string> roots;
    /// Template path of the segment under test ("templates/world1/Pit").
    std::string segment;
    /// A start segment, run before it: the same one for every segment, so that equal segments play alike.
    std::string start;
    /// The segment is a boss arena: played on a boss level, after one start segment.
    bool bossArena = false;
};

/// How a stretch is played: its sweep, turned by a tilt, and the shot timer it starts with.
struct Candidate {
    /// Aim angles at the stretch's start and end, degrees counter-clockwise from the facing.
    float startDegree = 0, endDegree = 0;
    /// Game seconds the aim takes from one to the other.
    float actionTime = 1;
    /// The player's shot timer as the stretch begins, game seconds of aiming since the last shot.
    float carry = 0;
    /// Real seconds the player takes to tap after the sight comes onto a target it can see; 0: at once.
    float reaction = 0;
};

/// What one play of a stretch showed.
struct PlayResult {
    /// The player still stands once the stretch has ended and every shot back it called for has landed.
    bool won = false;
    /// Enemies that came within reach during the stretch and were left standing.
    int spared = 0;
    /// Smallest margin, game seconds, between a kill and the shot back it prevented; 1 when none was close.
    float slack = 1;
    /// The shot timer when the aiming ended: how soon the gun is ready in the next stretch.
    float exitCarry = 0;
    /// Hit points taken off bosses during the stretch.
    float bossDamage = 0;
    /// Enemies killed during the stretch, and game seconds into it the player stood: how near a lost play
    /// came to a win.
    int kills = 0;
    float survived = 0;
    /// Frames played.
    int frames = 0;
};

/// An axis-aligned box, world units relative to the origin of the segment under test.
struct Box {
    engine::Vec2 lo, hi;
};

/// What the segment shows the tool once, played with its enemies taken away: the stretches' lengths and ends,
/// and the shapes the neighbour check needs.
struct SegmentShape {
    struct Stretch {
        /// Game seconds from the arrival at its START_SHOOT node to the end of the aiming; 0 when the aiming
        /// never ended.
        float duration = 0;
        /// Index in the course's node list of the node where the aiming ended.
        int endNode = -1;
    };
    std::vector<Stretch> stretches;
    /// Where the next segment's origin goes, relative to this one's.
    engine::Vec2 endPoint;
    /// The reach area (the player's trigger listing enemies within reach) at each arrival at an END_SHOOT
    /// node, where every enemy in it shoots back; with the node's name.
    std::vector<std::pair<std::string, Box>> reachAtEnds;
    /// The enemies' origins and body boxes.
    std::vector<std::pair<engine::Vec2, Box>> enemies;
};

class CoursePlay {
  public:
    /// Game seconds per frame of real time, as a headless run steps.
    static constexpr double kFrame = 1.0 / 60.0;
    /// Game seconds a stretch's end is given to settle (a shot back called at the end to land) before it
    /// counts as survived: the 0.3 s of a shot back and an enemy bullet's longest flight, with a margin.
    static constexpr double kSettleLimit = 4.0;
    /// Game seconds a play may run before the stretch ends; a stretch that has not ended by then is lost.
    static constexpr double kStretchLimit = 30.0;

    /// Loads the scene with the course of `def` and starts the run. Throws std::runtime_error naming what
    /// is missing when the scene or the segment cannot be set up.
    explicit CoursePlay(const CourseDef& def);
    ~CoursePlay();
    CoursePlay(const CoursePlay&) = delete;
    CoursePlay& operator=(const CoursePlay&) = delete;

    /// The segment's START_SHOOT nodes in path order.
    size_t stretchCount() const { return starts_.size(); }
    /// The name of stretch `k`'s START_SHOOT node ("N2").
    std::string startName(size_t k) const;
    /// The player's shot delay as the scene sets it, game seconds.
    float shotDelay() const;

    /// Steps the run (the built-in player playing what comes before) until the player heads for stretch
    /// `k`'s START_SHOOT node without aiming. False when the player falls or the run ends first.
    bool approach(size_t k);
    /// Frames from here to the arrival at stretch `k`'s START_SHOOT node, as the run goes on; -1 when it
    /// never arrives. Changes the run for good: call it in a forked copy.
    int framesToStart(size_t k);
    /// Steps the run `frames` frames.
    void step(int frames);
    /// Sets the sweep of stretch `k` in the running level, for what is played from here on.
    void setSweep(size_t k, const Candidate& sweep);
    /// Plays the segment from here with its enemies taken away and reads its shape. Changes the run for
    /// good: call it in a forked copy.
    SegmentShape measure();
    /// Plays stretch `k` from here (at most a frame before its START_SHOOT node, so that the shot timer set
    /// now is the one it starts with) with `candidate` until its end settles. Changes the run for good: call
    /// it in a forked copy. `endNode` is where the aiming ends (from `measure`).
    PlayResult play(size_t k, const Candidate& candidate, int endNode);

  private:
    /// The constructor's work, between setting the store and the ad network and undoing that on a throw.
    void setUp(const CourseDef& def);

    engine::PreferenceStore prefs_;
    engine::AdSdk ads_;
    std::unique_ptr<engine::Engine> engine_;
    game::GameController* controller_ = nullptr;
    game::PlayerController* player_ = nullptr;
    engine::Entity* segment_ = nullptr;
    /// Indices in the course's node list of the segment's START_SHOOT nodes.
    std::vector<int> starts_;
};

}  // namespace sweeps
