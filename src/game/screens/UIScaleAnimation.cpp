/*
 * Drives a dialog's pop-in and shrink-out through a ScaleTween on `dialogEntity`. Opening or
 * enabling this component runs `init`; closing or disabling it runs `setDisable`, whose tween
 * calls `hideDialog` when it finishes. Both get their entity from `dialog()` and do nothing when
 * it returns null.
 */
#include "game/screens/UIScaleAnimation.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "engine/ui/PositionTween.h"
#include "engine/ui/ScaleTween.h"

namespace game {

using namespace engine;

AnimationCurve UIScaleAnimation::defaultCurve() {
    return AnimationCurve({{0.0f, 0.0f, 0.0f, 1.0f}, {0.7f, 1.2f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}});
}

// Null also covers an unset or dying dialog; only the unset one is logged.
Entity* UIScaleAnimation::dialog() {
    // A scene being torn down deactivates everything; there is nothing left to animate.
    if (entity().isDestroying()) return nullptr;
    Entity* d = dialogEntity.get();
    if (!d) Log::error("UIScaleAnimation on '" + entity().name() + "': dialogEntity is not set");
    return d && !d->isDestroying() ? d : nullptr;
}

void UIScaleAnimation::init() {
    Entity* d = dialog();
    if (!d) return;
    // Zeroed before activation, so the dialog doesn't sit at its old size through `startDelay`.
    d->setLocalScale({0, 0});
    ScaleTween& tween = ScaleTween::begin(*d, scaleTo.xy(), duration, startDelay, animationCurve);
    // Drops the listener `setDisable` adds; otherwise reopening during a shrink (0.1 s delay plus
    // 0.2 s by default) could end with the dialog hidden.
    tween.finished().clear();
    d->setActive(true);
}

void UIScaleAnimation::setDisable() {
    Entity* d = dialog();
    if (!d) return;
    d->setLocalScale({1, 1});
    ScaleTween& tween = ScaleTween::begin(*d, shrinkTo.xy(), duration, startDelay, animationCurve);
    // The callback may run after this component is gone, so it holds a Ref and checks it instead
    // of capturing `this`.
    Ref<UIScaleAnimation> self(this);
    tween.finished().add("hideDialog", [self] {
        if (UIScaleAnimation* s = self.get()) s->hideDialog();
    });
}

void UIScaleAnimation::hideDialog() {
    if (Entity* d = dialogEntity.get()) d->setActive(false);
}

void UIScaleAnimation::registerType() {
    TypeBuilder<UIScaleAnimation>("UIScaleAnimation")
        .field("dialogEntity", &UIScaleAnimation::dialogEntity)
        .field("duration", &UIScaleAnimation::duration)
        .field("startDelay", &UIScaleAnimation::startDelay)
        .field("scaleTo", &UIScaleAnimation::scaleTo)
        .field("shrinkTo", &UIScaleAnimation::shrinkTo)
        .customField("animationCurve", [](UIScaleAnimation& a, const Json& j,
                                          LoadContext& ctx) { readCurve(j, a.animationCurve, ctx); })
        .op("open", &UIScaleAnimation::open)
        .op("close", &UIScaleAnimation::close)
        .op("hideDialog", &UIScaleAnimation::hideDialog);
}

}  // namespace game
