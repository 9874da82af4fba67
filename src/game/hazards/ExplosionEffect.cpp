#include "game/hazards/ExplosionEffect.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "game/course/LevelRun.h"

namespace game {

namespace {
/// Share of the flash's life it stays at full brightness.
constexpr float kFlashHold = 0.25f;
}  // namespace

void ExplosionEffect::start() {
    entity().setLocalScale({startScale, startScale});
    engine().destroy(&entity(), lifetime);
    if (flash) flashAlpha_ = flash->color.a;
    if (shakeStrength > 0)
        if (LevelRun* run = LevelRun::findQuietly(engine())) run->cameraShake(shakeStrength, shakeSeconds);
}

void ExplosionEffect::update() {
    age_ += engine().time().deltaTime;
    float t = lifetime > 0 ? engine::clamp01(age_ / lifetime) : 1.0f;
    float s = engine::lerp(startScale, endScale, t);
    entity().setLocalScale({s, s});
    if (auto* sprite = get<engine::SpriteRenderer>()) sprite->color = sprite->color.withAlpha(1 - t);
    if (!flash) return;
    flashAge_ += engine().time().unscaledDeltaTime;
    float f = flashSeconds > 0 ? engine::clamp01(flashAge_ / flashSeconds) : 1.0f;
    // Undo the blast's own scale: the flash keeps its size in the world while the blast swells.
    float k = engine::lerp(1.0f, flashGrowth, f) / (s != 0 ? s : 1.0f);
    flash->entity().setLocalScale({k, k});
    // Full for its first quarter, then quickly out: the square of what is left reads as a flash, not a fade.
    float left = engine::clamp01((1 - f) / (1 - kFlashHold));
    flash->color = flash->color.withAlpha(flashAlpha_ * left * left);
    if (f >= 1) flash->setEnabled(false);
}

void ExplosionEffect::registerType() {
    engine::TypeBuilder<ExplosionEffect>("ExplosionEffect")
        .field("lifetime", &ExplosionEffect::lifetime)
        .field("startScale", &ExplosionEffect::startScale)
        .field("endScale", &ExplosionEffect::endScale)
        .field("flash", &ExplosionEffect::flash)
        .field("flashSeconds", &ExplosionEffect::flashSeconds)
        .field("flashGrowth", &ExplosionEffect::flashGrowth)
        .field("shakeStrength", &ExplosionEffect::shakeStrength)
        .field("shakeSeconds", &ExplosionEffect::shakeSeconds);
}

}  // namespace game
