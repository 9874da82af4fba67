/*
 * Runs each UI component's own registration in one call and keeps no state itself. A new component
 * that should be loadable through this call needs its line in the list.
 */
#include "engine/ui/UiTypes.h"

#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/PositionTween.h"
#include "engine/ui/SkeletonWidget.h"
#include "engine/ui/SpriteWidget.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UICanvas.h"

namespace engine {

void registerUiTypes() {
    UICanvas::registerType();
    Label::registerType();
    SpriteWidget::registerType();
    Button::registerType();
    Toggle::registerType();
    Grid::registerType();
    PositionTween::registerType();
    SkeletonWidget::registerType();
}

}  // namespace engine
