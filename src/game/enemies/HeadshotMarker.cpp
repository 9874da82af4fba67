#include "game/enemies/HeadshotMarker.h"

#include <cmath>
#include <string>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Gui.h"

namespace game {

namespace {
/// Share of the life spent springing up to full size.
constexpr float kPopShare = 0.15f;
/// Size at the start of the pop and at its peak, as factors of the resting size.
constexpr float kPopFrom = 0.5f, kPopPeak = 1.25f;
/// Share of the life after which the marker fades out.
constexpr float kFadeFrom = 0.45f;
}  // namespace

engine::Entity* HeadshotMarker::spawnAbove(engine::Entity& headZone) {
    engine::Engine& eng = headZone.engine();
    engine::Entity* e = eng.createEntity("Headshot");
    e->setPosition(headZone.position() + engine::Vec3{0, kAboveHead, 0});
    e->add<HeadshotMarker>();
    return e;
}

void HeadshotMarker::start() { startY_ = entity().position().y; }

void HeadshotMarker::update() {
    age_ += engine().time().unscaledDeltaTime;
    float t = duration > 0 ? engine::clamp01(age_ / duration) : 1.0f;
    engine::Vec3 p = entity().position();
    // Quick at first, then settling: it floats away from the head rather than drifting.
    p.y = startY_ + rise * (1 - (1 - t) * (1 - t));
    entity().setPosition(p);
    if (t >= 1) engine().destroy(&entity());
}

void HeadshotMarker::onGui(engine::Gui& gui) {
    const auto* render = engine().findSystem<engine::RenderSystem>();
    engine::CameraView view;
    if (render) {
        view = render->cameraView();
    } else {  // a pass with no renderer (tests): the default view on the GUI's screen
        view.screenWidth = gui.screenWidth();
        view.screenHeight = gui.screenHeight();
    }
    engine::Vec2 at = view.toScreen(entity().position().xy());

    float t = duration > 0 ? engine::clamp01(age_ / duration) : 1.0f;
    float pop = t < kPopShare ? engine::lerp(kPopFrom, kPopPeak, t / kPopShare)
                              : engine::lerp(kPopPeak, 1.0f, engine::clamp01((t - kPopShare) / kPopShare));
    float alpha = t < kFadeFrom ? 1.0f : 1 - (t - kFadeFrom) / (1 - kFadeFrom);
    // Sizes in whole steps of a tenth of the resting size, so the pop renders a handful of textures only.
    float rest = heightShare * static_cast<float>(gui.screenHeight());
    int px = static_cast<int>(std::lround(rest * std::round(pop * 10) / 10));
    if (px < 1 || alpha <= 0) return;

    engine::GuiStyle style;
    style.fontSize = px;
    style.bold = true;
    style.alignment = engine::Alignment::MIDDLE_CENTER;
    float w = static_cast<float>(px) * 8, h = static_cast<float>(px) * 2;
    float shadow = static_cast<float>(px) * 0.08f;
    style.textColor = engine::Color::rgb(0x2b2d42).withAlpha(alpha * 0.85f);
    gui.label({at.x - w / 2 + shadow, at.y - h / 2 + shadow, w, h}, std::string(kText), style);
    style.textColor = engine::Color::rgb(0xffd23f).withAlpha(alpha);
    gui.label({at.x - w / 2, at.y - h / 2, w, h}, std::string(kText), style);
}

void HeadshotMarker::registerType() {
    engine::TypeBuilder<HeadshotMarker>("HeadshotMarker")
        .field("duration", &HeadshotMarker::duration)
        .field("rise", &HeadshotMarker::rise)
        .field("heightShare", &HeadshotMarker::heightShare);
}

}  // namespace game
