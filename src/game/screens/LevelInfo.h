// One icon of the home menu's world-map strip: marks itself passed or current with the picture of a
// normal or a boss level.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"

namespace game {

class LevelInfo : public engine::Component {
  public:
    /// The icon's boss-level picture (a sprite widget), inactive until marked.
    engine::Ref<engine::Entity> BossLevel;
    /// The icon's normal-level picture (a sprite widget), inactive until marked.
    engine::Ref<engine::Entity> CurrentLevel;
    /// The icon stands for a boss level.
    bool isBossLevel = false;

    /// A normal level already played: "levelYellow01".
    void passedNormal();
    /// A boss level already played: "levelBlue".
    void passedBoss();
    /// The normal level to play: "levelYellow02" at its own pixel size, squeezed to half its width.
    void currentNormal();
    /// The boss level to play: "levelBlue02".
    void currentBoss();

    /// Registers the class and its content fields with the content loader.
    static void registerType();

  private:
    /// Activates `picture` and shows `sprite` on it; null (logged) when the picture has no sprite widget.
    engine::Entity* mark(const engine::Ref<engine::Entity>& picture, const std::string& sprite);
};

}  // namespace game
