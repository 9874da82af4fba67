#include "game/flow/SmoothCamera.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Smoothing.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"

namespace game {

void SmoothCamera::awake() {
    gameController = GameController::of(engine());
    if (!gameController)
        engine::Log::error("SmoothCamera: no GameController on an entity tagged GameController");
}

void SmoothCamera::lateUpdate() {
    if (!canFollow || !gameController) return;
    PlayerController* player = gameController->playerController.get();
    if (!player || !player->camPosition) return;
    engine::Vec3 anchor = player->camPosition->position();
    engine::Vec3 target{anchor.x, anchor.y, kDepth};
    entity().setPosition(
        engine::smoothDamp(entity().position(), target, velocity, smoothTime, engine().time().deltaTime));
}

void SmoothCamera::registerType() {
    engine::TypeBuilder<SmoothCamera>("SmoothCamera")
        .field("canFollow", &SmoothCamera::canFollow)
        .field("smoothTime", &SmoothCamera::smoothTime);
}

}  // namespace game
