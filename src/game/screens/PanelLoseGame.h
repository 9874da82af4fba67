// The lose panel: the number of the level that was just lost. Retry and skip are the scene controller's
// operations, bound to the panel's buttons.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Label;
}

namespace game {

class LevelRun;

class PanelLoseGame : public engine::Component {
  public:
    /// The scene controller, found when the panel is first shown.
    engine::Ref<LevelRun> levelRun;
    /// Shows "Level " and the lost level's number.
    engine::Ref<engine::Label> lblLevelName;

    void start() override;

    /// Registers the class and its content fields with the content loader.
    static void registerType();
};

}  // namespace game
