// The head hit zone of an enemy or boss; the same effect as the body zone (there is no head-shot bonus).
#pragma once

#include "game/enemies/HitZone.h"

namespace game {

class HeadShotCheck : public HitZone {
  public:
    HeadShotCheck() : HitZone("headshot check") {}
    /// Makes the class loadable from content as "HeadShotCheck".
    static void registerType();
};

}  // namespace game
