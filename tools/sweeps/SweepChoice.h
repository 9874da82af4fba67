// How a stretch's aim sweep is chosen from plays of it: the candidates, the order in which they are tried
// and the order of preference among those that win. It knows nothing of the game: the plays are asked of a
// callback (the real game, in the tool; a table, in the tests).
//
// A sweep is a pair of whole degrees on a grid from kLowest to kHighest. Every candidate is first played
// with the gun ready late (the hardest shot timer, the last of kCarryShares): a coarse grid (kCoarse), then
// finer steps (kFiner) around the best winners, or, before there is one, on from the plays that came
// nearest to a win; when none wins, the whole of each finer grid, and only then the next easier timer.
// The best few winners are then played with every shot timer and turned by each of kTilts. Of those, the
// one that wins the most timers in a row from the first, spares the fewest enemies, takes the most off a
// boss, keeps the widest margin before a shot back and leaves the gun readiest for the next stretch
// (margins counted up to a shot back's delay, readiness up to a full shot delay), with the gentlest turn,
// is taken if
// it also wins turned; else the next one; else the best, reported as not steady.
//
// A pace weighs the built-in player's winners by how a person plays them, right after the timers they win:
// first those that a person who taps a reaction time after the sight comes onto a target wins and a slower
// one loses, then those both win, then the rest (each winner of the coarse and finer screens is played by
// them with the same timer). So a stretch is as hard for a person as its world should be, and stays won by
// the built-in player whatever the pace.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "sweeps/CoursePlay.h"

namespace sweeps {

/// An aim sweep: the angles at a stretch's start and end, whole degrees.
struct Sweep {
    int start = 0, end = 0;
    bool operator==(const Sweep&) const = default;
};

/// One play asked for: `sweep` turned by `tilt` degrees, with the shot timer `carry` at the stretch's start.
struct Trial {
    Sweep sweep;
    float tilt = 0;
    float carry = 0;
    /// Real seconds the player takes to tap after the sight comes onto a target; 0: the built-in player.
    float reaction = 0;
};

/// The reaction times a stretch is chosen for, real seconds: a person this quick must win it (0: only the
/// built-in player), and one this slow should lose it (0: none need).
struct Pace {
    float allowed = 0;
    float beaten = 0;
};

/// Plays the trials (in any order, side by side) and returns their results in the same order.
using PlayTrials = std::function<std::vector<PlayResult>(const std::vector<Trial>&)>;

/// The game's times that the choice weighs plays by, game seconds: the player's shot delay (the scene's
/// PlayerController) and how long an enemy on alert waits before it shoots back.
struct StretchTimes {
    float shotDelay = 0;
    float shootBackDelay = 0;
};

/// The shot timers a stretch may start with, as shares of the shot delay carried over from before it: a
/// full delay (the level's first stretch, or a quiet one before) down to none (a shot just before the last
/// stretch ended).
inline constexpr std::array<float, 4> kCarryShares = {1.0f, 0.6f, 0.3f, 0.0f};
/// Turns, degrees, that a taken sweep must also win with: a real hand's frames are not all 1/60 s.
inline constexpr std::array<float, 2> kTilts = {-1.0f, 1.0f};
/// The grid of sweeps, degrees: below kLowest the sight points into the ground, above kHighest into the sky.
inline constexpr int kLowest = -80, kHighest = 60;
/// Grid steps, degrees: the coarse screen, then the finer steps around its best.
inline constexpr int kCoarse = 20;
inline constexpr std::array<int, 2> kFiner = {10, 5};
/// Winners (or, before there is one, nearest misses) whose neighbours are tried at each finer step, and
/// winners played with every timer.
inline constexpr int kRefined = 2, kVerified = 4;
/// Further steps at the finest grid from the nearest misses while nothing wins.
inline constexpr int kClimbs = 4;

struct SweepChoice {
    /// False when no sweep wins the stretch with any shot timer.
    bool found = false;
    Sweep sweep;
    /// How many of kCarryShares it wins one after the other from the first (kCarryShares.size(): all).
    int carriesWon = 0;
    /// It also wins turned by each of kTilts, with every timer it wins.
    bool steady = false;
    /// Plays asked for.
    int plays = 0;
    /// The quick person of the pace wins it (always true without a pace).
    bool paced = true;
    /// The slow person of the pace loses it.
    bool beaten = false;
};

/// Chooses a stretch's sweep from plays asked of `play`, at `pace`.
SweepChoice chooseSweep(const PlayTrials& play, const StretchTimes& times, Pace pace = {});

}  // namespace sweeps
