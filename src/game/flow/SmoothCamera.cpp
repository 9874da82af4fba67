#include "game/flow/SmoothCamera.h"

#include <cmath>
#include <string>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Smoothing.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"

namespace game {

namespace {

/// A jitter in -1..1 per axis that wanders fast but smoothly: a few sines at unrelated frequencies, so the
/// same shake always moves the view the same way.
engine::Vec2 jitter(float t) {
    float x = 0.6f * std::sin(t * 71.0f) + 0.4f * std::sin(t * 113.0f + 1.7f);
    float y = 0.6f * std::sin(t * 89.0f + 0.9f) + 0.4f * std::sin(t * 131.0f + 2.3f);
    return {x, y};
}

}  // namespace

void SmoothCamera::awake() {
    gameController = GameController::of(engine());
    if (!gameController)
        engine::Log::error("SmoothCamera: no GameController on an entity tagged GameController");
}

void SmoothCamera::shake(float strength, float seconds) {
    if (!std::isfinite(strength) || !std::isfinite(seconds) || strength < 0 || seconds < 0) {
        engine::Log::error("SmoothCamera::shake: strength " + std::to_string(strength) + " and seconds " +
                           std::to_string(seconds) + " must be finite and not negative");
        return;
    }
    if (strength == 0 || seconds == 0) return;
    float left = shakeSeconds_ > 0 ? 1.0f - shakeElapsed_ / shakeSeconds_ : 0.0f;
    if (strength < shakeStrength_ * left * left) return;
    shakeStrength_ = strength;
    shakeSeconds_ = seconds;
    shakeElapsed_ = 0;
}

engine::Vec2 SmoothCamera::advanceShake(float dt) {
    if (shakeSeconds_ <= 0) return {};
    shakeElapsed_ += dt;
    if (shakeElapsed_ >= shakeSeconds_) {
        shakeStrength_ = shakeSeconds_ = shakeElapsed_ = 0;
        return {};
    }
    float left = 1.0f - shakeElapsed_ / shakeSeconds_;
    return jitter(shakeElapsed_) * (shakeStrength_ * left * left);
}

void SmoothCamera::lateUpdate() {
    // The follow works on where the view would be without the jolt; the jolt goes on top afterwards.
    engine::Vec3 base = entity().position() == placed_ ? base_ : entity().position();
    if (canFollow && gameController) {
        PlayerController* player = gameController->playerController.get();
        if (player && player->camPosition) {
            engine::Vec3 anchor = player->camPosition->position();
            engine::Vec3 target{anchor.x, anchor.y, kDepth};
            base = engine::smoothDamp(base, target, velocity, smoothTime, engine().time().deltaTime);
        }
    }
    shakeOffset_ = advanceShake(engine().time().unscaledDeltaTime);
    base_ = base;
    placed_ = base + engine::Vec3(shakeOffset_);
    entity().setPosition(placed_);
}

void SmoothCamera::registerType() {
    engine::TypeBuilder<SmoothCamera>("SmoothCamera")
        .field("canFollow", &SmoothCamera::canFollow)
        .field("smoothTime", &SmoothCamera::smoothTime);
}

}  // namespace game
