// Registers the UI toolkit's component classes with the content loader.
#pragma once

namespace engine {

/// UICanvas, Label, SpriteWidget, Button, Toggle, Grid, PositionTween, SkeletonWidget; safe to call more than
/// once.
void registerUiTypes();

}  // namespace engine
