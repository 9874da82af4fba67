#include "game/hazards/ExplosionEffect.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void ExplosionEffect::start() {
    entity().setLocalScale({startScale, startScale});
    engine().destroy(&entity(), lifetime);
}

void ExplosionEffect::update() {
    age_ += engine().time().deltaTime;
    float t = lifetime > 0 ? engine::clamp01(age_ / lifetime) : 1.0f;
    float s = engine::lerp(startScale, endScale, t);
    entity().setLocalScale({s, s});
    if (auto* sprite = get<engine::SpriteRenderer>()) sprite->color = sprite->color.withAlpha(1 - t);
}

void ExplosionEffect::registerType() {
    engine::TypeBuilder<ExplosionEffect>("ExplosionEffect")
        .field("lifetime", &ExplosionEffect::lifetime)
        .field("startScale", &ExplosionEffect::startScale)
        .field("endScale", &ExplosionEffect::endScale);
}

}  // namespace game
