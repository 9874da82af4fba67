// An arrow gun: fired once by its switch, it sends its arrow towards world +x and swings its launcher up.
//
// Lifecycle: loaded → fired (`startShotAnim`; the launcher turns 3 degrees a frame until it is at 20 or
// more, then stays).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"

namespace game {

class ArrowGun : public engine::Component {
  public:
    /// The launcher turns by this much per frame while swinging, degrees.
    static constexpr float kSwingStep = 3.0f;
    /// The launcher swings while its angle (0 to 360) is below this, degrees.
    static constexpr float kSwingLimit = 20.0f;

    /// The arrow (carrying GunArrowBullet); none fires nothing.
    engine::Ref<engine::Entity> arrow;
    /// The launcher part that swings up when the gun fires.
    engine::Ref<engine::Entity> laucher;
    /// The gun has fired; the launcher swing runs.
    bool startShotAnim = false;

    /// Fires: the swing starts and the arrow flies along (1, 0).
    void shootArrow();

    void update() override;

    /// Makes the class loadable from content as "ArrowGun".
    static void registerType();
};

}  // namespace game
