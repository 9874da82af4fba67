/*
 * Advances a progress factor each update, maps it through the curve and writes the entity's local
 * position. play only sets direction and the playing flag, so a reversal midway continues from the
 * current factor, and the delay is waited again only after resetToBeginning. On arrival the tween
 * stops and then runs its finished-list.
 */
#include "engine/ui/PositionTween.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace engine {

void PositionTween::play(bool forward) {
    direction_ = forward ? 1.0f : -1.0f;
    playing_ = true;
}

void PositionTween::resetToBeginning() {
    factor_ = direction_ > 0 ? 0.0f : 1.0f;
    waited_ = 0;
    sample();
}

void PositionTween::sample() {
    float f = curve.empty() ? factor_ : curve.evaluate(factor_);
    entity().setLocalPosition(lerp(from, to, f));
}

void PositionTween::awake() {
    // Registering under the binding's key drops repeated bindings. Each lambda owns a copy, so
    // later edits to onFinished do not reach the finished-list.
    for (const UIBinding& b : onFinished) finished_.add(b.key(), [b] { b.call(); });
}

void PositionTween::start() {
    if (playOnStart) {
        // Resetting first places the entity at once, before the first update moves it.
        resetToBeginning();
        playForward();
    }
}

void PositionTween::update() {
    if (!playing_) return;
    const Time& t = engine().time();
    float dt = ignoreTimeScale ? t.unscaledDeltaTime : t.deltaTime;
    if (waited_ < delay) {
        waited_ += dt;
        if (waited_ < delay) return;
        // Carries the time left after the delay into the movement: with delay 0.5, waited 0.48 and
        // a step of 0.05, the tween moves by 0.03 seconds.
        dt = waited_ - delay;
    }
    // With duration 2, a step of 0.5 seconds changes progress by 0.25. A duration of zero or less
    // crosses the full range in one update.
    factor_ += direction_ * (duration > 0 ? dt / duration : 1.0f);
    bool done = direction_ > 0 ? factor_ >= 1 : factor_ <= 0;
    factor_ = clamp01(factor_);
    sample();
    if (done) {
        // Cleared before the callbacks, so one of them can start the tween again without it being
        // stopped here.
        playing_ = false;
        finished_.run();
    }
}

void readCurve(const Json& j, AnimationCurve& out, LoadContext& ctx) {
    if (!j.is_array()) {
        ctx.error("expected a curve: an array of [time, value, inTangent, outTangent]");
        return;
    }
    std::vector<CurveKey> keys;
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope at = ctx.at(i);
        const Json& k = j[i];
        if (!k.is_array() || k.size() != 4 || !k[0].is_number() || !k[1].is_number() || !k[2].is_number() ||
            !k[3].is_number()) {
            ctx.error("expected [time, value, inTangent, outTangent]");
            return;
        }
        keys.push_back({k[0].get<float>(), k[1].get<float>(), k[2].get<float>(), k[3].get<float>()});
    }
    // Assigned only after all keys parse; an error above leaves the previous curve in place.
    out = AnimationCurve(std::move(keys));
}

void PositionTween::registerType() {
    TypeBuilder<PositionTween>("PositionTween")
        .field("from", &PositionTween::from)
        .field("to", &PositionTween::to)
        .field("duration", &PositionTween::duration)
        .field("delay", &PositionTween::delay)
        .field("ignoreTimeScale", &PositionTween::ignoreTimeScale)
        .customField("curve",
                     [](PositionTween& t, const Json& j, LoadContext& ctx) { readCurve(j, t.curve, ctx); })
        .field("playOnStart", &PositionTween::playOnStart)
        .customField("onFinished", [](PositionTween& t, const Json& j,
                                      LoadContext& ctx) { readBindings(j, t.onFinished, ctx); })
        .op("playForward", &PositionTween::playForward)
        .op("playReverse", &PositionTween::playReverse)
        .op("resetToBeginning", &PositionTween::resetToBeginning);
}

}  // namespace engine
