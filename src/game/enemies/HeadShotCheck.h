// The head hit zone of an enemy or boss: the same effect as the body zone (there is no head-shot bonus),
// and a "HEADSHOT" marker above the head for every hit it lands.
#pragma once

#include "game/enemies/HitZone.h"

namespace game {

class HeadShotCheck : public HitZone {
  public:
    HeadShotCheck() : HitZone("headshot check") {}
    /// Makes the class loadable from content as "HeadShotCheck".
    static void registerType();

  protected:
    void onHitLanded() override;
};

}  // namespace game
