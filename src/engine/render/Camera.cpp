/*
 * Adds the camera to the render system on enable and removes it on disable; when the engine finds
 * no render system, both calls do nothing.
 */
#include "engine/render/Camera.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Camera::onEnable() {
    if (auto* rs = engine().findSystem<RenderSystem>()) rs->addCamera(this);
}

void Camera::onDisable() {
    if (auto* rs = engine().findSystem<RenderSystem>()) rs->removeCamera(this);
}

void Camera::registerType() {
    TypeBuilder<Camera>("Camera")
        .field("height", &Camera::height)
        .field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine
