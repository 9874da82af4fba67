// The first-minute hints over the gameplay: "TAP TO SHOOT" with a hand that taps, at the first shooting
// stretch of level 1 until the player fires; then, once each, "SHOOT THE SWITCH" and "SHOOT THE GAS BOX"
// with a hand pointing at the first switch and gas box that a stretch shows, until it is set off or the
// stretch ends. Each hint is stored as seen (GameConstant's KEY_HINT_ keys) once it has done its work, so
// it shows once per save; one that an attempt cuts short (the player dies first) shows again.
//
// A hint never covers what can be shot: it takes the first of its places that covers no enemy, switch or
// gas box on screen. It only draws: it takes no press, changes no time and draws no random number, so a
// run plays the same with or without it. Its animation runs on real time, so slow motion does not slow it.
//
// Lifecycle: hidden (its parts inactive; its own entity stays active) → the scene controller calls `stretchBegan`, `shotFired`,
// `stretchEnded` and `runEnded` at those moments of the run → shown and hidden by the rules above.
//
// Floor: the screens floor; it finds switches and gas boxes through HintTarget (the course floor).
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/course/HintTarget.h"

namespace engine {
class Label;
class SpriteWidget;
}  // namespace engine

namespace game {

class TutorialHint : public engine::Component {
  public:
    /// Which hint shows.
    enum class Showing { NONE, SHOOT, SWITCH, GAS_BOX };
    static constexpr std::string_view kShootText = "TAP TO SHOOT";
    static constexpr std::string_view kSwitchText = "SHOOT THE SWITCH";
    static constexpr std::string_view kGasBoxText = "SHOOT THE GAS BOX";
    /// The level whose first shooting stretch teaches the tap.
    static constexpr int kFirstLevel = 1;

    /// The words, on `plate`; their font size sets the plate's size.
    engine::Ref<engine::Label> caption;
    /// The dark plate behind the words, sized to them when a hint shows.
    engine::Ref<engine::SpriteWidget> plate;
    /// The hand, its fingertip at its entity's position (its widget's pivot).
    engine::Ref<engine::SpriteWidget> hand;
    /// The ring that spreads where the hand taps.
    engine::Ref<engine::SpriteWidget> ripple;
    /// Real seconds of one tap of the hand, or of one bob of the pointing hand.
    float tapSeconds = 1.1f;

    // ---- The run's moments (the scene controller calls them) ----
    /// A shooting stretch of level `level` began: on the first level, "TAP TO SHOOT" shows until the player
    /// fires; in any stretch the first switch and gas box on screen get their hint once.
    void stretchBegan(int level);
    /// The player fired: "TAP TO SHOOT" goes, stored as seen.
    void shotFired();
    /// The stretch ended: a hint of it goes; a switch's or gas box's is stored as seen, a tap hint the
    /// player never answered is not.
    void stretchEnded();
    /// The attempt has its outcome: every hint goes, nothing more is stored.
    void runEnded();

    /// The hint showing now.
    Showing showing() const { return showing_; }

    void awake() override;
    /// Animates the hint, keeps it beside its target and clear of the others, and looks for a switch or gas
    /// box to teach.
    void update() override;

    /// Makes the class loadable from content as "TutorialHint".
    static void registerType();

  private:
    /// Ways of pointing at a target: from above or below, the hand as drawn or mirrored left to right, the
    /// fingertip straight over the target or nudged to one side or the other.
    static constexpr int kPointingWays = 12;
    struct Box;
    struct Screen;
    struct Pointing;
    void show(Showing which, engine::Component* target);
    /// Canvas units across the words of `which`.
    float textWidth(Showing which) const;
    /// Where the parts stand to point at `target` in way `way` (0 … kPointingWays - 1) with a plate
    /// `plateW` wide.
    Pointing pointing(const Screen& screen, const HintTarget& target, float plateW, int way) const;
    /// The way of pointing at `target` that stays on screen and covers nothing that can be shot: `keep` when
    /// it does, else the first that does; -1 when none does.
    int clearWay(const Screen& screen, const HintTarget& target, float plateW, int keep = -1) const;
    /// True when `box` (canvas units) overlaps something that can be shot.
    static bool covers(const Screen& screen, const Box& box);
    void hide();
    void setPartsShown(bool shown);
    /// Looks for a pending switch or gas box of an unseen kind on screen, and shows its hint.
    void lookForTarget(const Screen& screen);
    /// Stands the hint where it covers no target: beside `target_` for a switch or gas box, at one of the
    /// fixed places for the tap.
    void place(const Screen& screen);
    /// Poses the hand, and the ripple, for this moment of the tap or bob.
    void animate();

    Showing showing_ = Showing::NONE;
    bool inStretch_ = false;
    /// Real seconds since the stretch began, and since the hint showing now appeared.
    float stretchAge_ = 0;
    float age_ = 0;
    /// The switch or gas box pointed at.
    engine::Ref<engine::Component> target_;
    /// The switches and gas boxes of the level, found when a stretch begins.
    std::vector<engine::Ref<engine::Component>> candidates_;
    /// The way the hand points at its target now.
    int way_ = 0;
    /// The fixed place the tap hint stands in (an index of the places).
    int tapPlace_ = 0;
};

}  // namespace game
