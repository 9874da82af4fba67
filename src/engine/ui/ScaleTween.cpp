/*
 * Restarts by overwriting the entity's existing tween, then derives the scale in each update from
 * total elapsed time, delay included.
 */
#include "engine/ui/ScaleTween.h"

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"

namespace engine {

ScaleTween& ScaleTween::begin(Entity& entity, Vec2 target, float duration, float delay,
                              const AnimationCurve& curve) {
    ScaleTween* t = entity.get<ScaleTween>();
    if (!t) t = entity.add<ScaleTween>();
    t->from_ = entity.localScale();
    t->to_ = target;
    t->duration_ = duration;
    t->delay_ = delay;
    t->curve_ = curve;
    t->elapsed_ = 0;
    t->running_ = true;
    return *t;
}

void ScaleTween::update() {
    if (!running_) return;
    const Time& time = engine().time();
    elapsed_ += ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime;
    if (elapsed_ < delay_) return;
    // With delay 0.2 and duration 1, an elapsed 0.7 gives 0.5.
    float fraction = duration_ > 0 ? clamp01((elapsed_ - delay_) / duration_) : 1.0f;
    float f = curve_.evaluate(fraction);
    // f is not clamped, so a curve value of 1.1 overshoots the target.
    entity().setLocalScale(from_ + (to_ - from_) * f);
    if (fraction >= 1) {
        // Cleared first so a callback may call begin again.
        running_ = false;
        finished_.run();
    }
}

}  // namespace engine
