// The running level as the floors below the scene controller see it: what enemies, bullets, the player,
// the screens and the ad manager call on it, and nothing more. The scene controller (flow/) implements it;
// they find it on the entity tagged "GameController" and never include the controller itself, so the
// controller can include them.
//
// Every level is a fresh load of the scene, so one LevelRun serves one attempt; a `Ref` to it reads as
// null once its scene is gone.
//
// Floor: the course floor: the path model (Node, NodeContainer, the jump arc) and LevelRun. It stands on
// progress; everything that plays a level stands on it.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class Engine;
}

namespace game {

class LevelRun : public engine::Component {
  public:
    /// The screens; which one shows follows from the UI entities that are active.
    enum class Screen { HOME = 0, GACHA = 1, OUTFIT = 2, WIN = 3, LOSE = 4, GAMEPLAY = 5 };
    /// The tag of the entity that carries the run.
    static constexpr std::string_view kTag = "GameController";

    /// The run on the active entity tagged "GameController"; null, with an error naming `who`, when there
    /// is none.
    static LevelRun* find(engine::Engine& engine, std::string_view who);
    /// The same without the error, for callers to whom no run is a normal case.
    static LevelRun* findQuietly(engine::Engine& engine);

    // ---- The outcome ----
    /// The level is won; only the first outcome of an attempt counts.
    virtual void winGame() = 0;
    /// The level is lost; only the first outcome of an attempt counts.
    virtual void loseGame() = 0;
    /// An enemy or the boss died: one more kill paid on a win, and a hit-stop that lets the kill land.
    virtual void countKill() = 0;
    /// An enemy's shot met the player: the player dies, unless dead already.
    virtual void killPlayer() = 0;
    /// An enemy died: ends the slow motion once no living enemy is left within the player's reach.
    virtual void endSlowMotionIfReachIsClear() = 0;
    /// Takes `damage` off the boss health bar.
    virtual void decreaseBossHP(float damage) = 0;
    /// Jolts the view by up to `strength` world units, fading out over `seconds` of real time (a blast).
    virtual void cameraShake(float strength, float seconds) = 0;

    // ---- The ammunition strip ----
    /// Bullets left in the magazine.
    virtual int bulletsLeft() const = 0;
    /// A bullet was fired: the next icon empties and one bullet fewer is left.
    virtual void shootBulletUI() = 0;
    /// The magazine and every icon are full again.
    virtual void refillBullets() = 0;
    /// The strip slides in (a shooting stretch begins) or out (it ends).
    virtual void bulletUIMoveIn() = 0;
    virtual void bulletUIMoveOut() = 0;

    // ---- The screens ----
    /// The level being played.
    virtual int level() const = 0;
    /// The screen showing now.
    virtual Screen currentScene() const = 0;
    /// Shows `content` on the toast.
    virtual void showToast(const std::string& content) = 0;
    /// Shows the stored money.
    virtual void updateUI() = 0;
    /// Dresses the player in the equipped character again.
    virtual void reInitPlayer() = 0;
    /// The skip video granted its reward: the level is skipped.
    virtual void skipLevelSuccess() = 0;
    /// The stored tickets changed: an open gacha panel shows the new count.
    virtual void ticketsChanged() = 0;
};

}  // namespace game
