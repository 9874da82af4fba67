/*
 * Gathers the `registerType` calls of five component classes in one function, so content can name
 * them once it has run.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/ParallaxBackground.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/render/SkeletonRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void registerRenderTypes() {
    Camera::registerType();
    SpriteRenderer::registerType();
    PolylineRenderer::registerType();
    ParallaxBackground::registerType();
    SkeletonRenderer::registerType();
}

}  // namespace engine
