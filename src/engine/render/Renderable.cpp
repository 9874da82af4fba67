/*
 * Joins the render system's draw list on enabling and leaves it on disabling; without a render
 * system both do nothing.
 */
#include "engine/render/Renderable.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Renderable::onEnable() {
    if (auto* rs = engine().findSystem<RenderSystem>()) rs->addRenderable(this);
}

void Renderable::onDisable() {
    if (auto* rs = engine().findSystem<RenderSystem>()) rs->removeRenderable(this);
}

}  // namespace engine
