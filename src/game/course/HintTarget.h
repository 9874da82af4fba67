// Something in a level, other than an enemy, that a new player is told once can be shot: a switch or a gas
// box. The hazards carry it beside their component, so the first-minute hints can find them and point at
// them without naming the hazards' floor.
#pragma once

#include "engine/core/Math.h"

namespace game {

class HintTarget {
  public:
    /// What the hint says the target is.
    enum class Kind { SWITCH, GAS_BOX };

    virtual ~HintTarget() = default;
    /// The kind of this target.
    virtual Kind hintKind() const = 0;
    /// Still waiting for its shot: false once it has been set off (a flipped switch, a lit fuse).
    virtual bool hintPending() const = 0;
    /// The world point the hint points at.
    virtual engine::Vec3 hintPosition() const = 0;
};

}  // namespace game
