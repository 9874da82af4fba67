// The body hit zone of an enemy or boss.
#pragma once

#include "game/enemies/HitZone.h"

namespace game {

class BodyShotCheck : public HitZone {
  public:
    BodyShotCheck() : HitZone("bodyshot check") {}
    /// Makes the class loadable from content as "BodyShotCheck".
    static void registerType();
};

}  // namespace game
