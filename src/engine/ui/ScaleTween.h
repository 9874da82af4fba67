// The one-shot scale tween of an entity: from its scale when begun to a target, after a delay, over a
// duration, through an animation curve whose overshoot is kept. Beginning again on the same entity reuses
// the same tween and the same finished-list.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/AnimationCurve.h"
#include "engine/ui/FinishedCallbacks.h"

namespace engine {

class Entity;

class ScaleTween : public Component {
  public:
    /// Starts (or restarts) the tween on `entity`, adding the component the first time: from the entity's
    /// scale now to `target`, waiting `delay` seconds, then moving for `duration` seconds with factor
    /// `curve(elapsed fraction)`. Returns the entity's tween.
    static ScaleTween& begin(Entity& entity, Vec2 target, float duration, float delay,
                             const AnimationCurve& curve);

    /// Runs on real time (the default: dialogs pop at the same pace in slow motion) or on game time.
    bool ignoreTimeScale = true;

    bool isRunning() const { return running_; }
    Vec2 from() const { return from_; }
    Vec2 target() const { return to_; }
    /// Called once each time the tween reaches its end, in order of registration.
    FinishedCallbacks& finished() { return finished_; }

    void update() override;

  private:
    Vec2 from_, to_;
    float duration_ = 0, delay_ = 0, elapsed_ = 0;
    AnimationCurve curve_;
    bool running_ = false;
    FinishedCallbacks finished_;
};

}  // namespace engine
