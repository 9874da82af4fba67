// Moves its entity's local position between two points over a duration, forward or in reverse, on game
// time or on real time, and calls its finished-list when it arrives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/AnimationCurve.h"
#include "engine/ui/FinishedCallbacks.h"
#include "engine/ui/UIBinding.h"

namespace engine {

class PositionTween : public Component {
  public:
    /// Local positions at the beginning (progress 0) and the end (progress 1).
    Vec3 from, to;
    /// Seconds from one end to the other.
    float duration = 1;
    /// Seconds of wait after each reset before the tween moves.
    float delay = 0;
    /// Runs on real time, ignoring slow motion.
    bool ignoreTimeScale = false;
    /// Maps progress to the interpolation factor; empty is linear.
    AnimationCurve curve;
    /// Plays forward from the first frame on its own.
    bool playOnStart = false;
    /// Operations added to the finished-list at creation.
    std::vector<UIBinding> onFinished;

    /// Plays towards `to` from wherever the tween is.
    void playForward() { play(true); }
    /// Plays towards `from` from wherever the tween is.
    void playReverse() { play(false); }
    void play(bool forward);
    /// Back to the beginning of the current direction (progress 0 forward, 1 in reverse), the position set
    /// at once and the delay started over. It keeps playing if it was.
    void resetToBeginning();
    /// Progress 0..1 between `from` and `to`.
    float progress() const { return factor_; }
    bool isPlaying() const { return playing_; }
    bool isForward() const { return direction_ > 0; }

    /// The finished-list: called each time the tween reaches the end it plays towards.
    FinishedCallbacks& finished() { return finished_; }

    void awake() override;
    void start() override;
    void update() override;

    /// Registers the class and its content fields with the content loader.

    static void registerType();

  private:
    void sample();
    float factor_ = 0;
    float direction_ = 1;
    float waited_ = 0;
    bool playing_ = false;
    FinishedCallbacks finished_;
};

/// Reads a curve written as [[time, value, inTangent, outTangent], ...].
void readCurve(const Json& j, AnimationCurve& out, LoadContext& ctx);

}  // namespace engine
