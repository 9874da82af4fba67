// Registers the renderer's component classes with the content loader.
#pragma once

namespace engine {

/// Camera, SpriteRenderer, PolylineRenderer, ParallaxBackground, SkeletonRenderer; safe to call more than
/// once.
void registerRenderTypes();

}  // namespace engine
