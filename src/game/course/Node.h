// One point of the player's path inside a segment: how the player moves on from here and what happens
// on arrival.
#pragma once

#include "engine/core/Component.h"

namespace game {

class Node : public engine::Component {
  public:
    /// How the player moves, and which animation plays, from this node to the next.
    enum class ANIM_TYPE {
        JUMP = 0,
        RUN,
        SLIDE,
        FALL,
        IDLE,
        JUMP360,
        ROLL360,
        ROLL360BACKWARD,
        JUMPLOOKDOWN
    };
    /// What happens when the player reaches this node.
    enum class ACTION_TYPE { NONE = 0, START_SHOOT, END_SHOOT, WIN };

    /// Movement and animation of the leg that starts here.
    ANIM_TYPE animationType = ANIM_TYPE::JUMP;
    /// Action on arrival.
    ACTION_TYPE actionType = ACTION_TYPE::NONE;
    /// Aim angle at which a shooting phase starts, degrees counter-clockwise.
    float startDegree = 0;
    /// Aim angle the aim sweeps toward during the shooting phase, degrees.
    float endDegree = 0;
    /// Height of the jump arc to the next node, world units above the straight line.
    float jumpForce = 1.5f;
    /// Duration of that jump, seconds of game time (0 lands at once).
    float jumpTime = 1;
    /// Duration of the aim sweep and of a somersault animation, seconds of game time.
    float actionTime = 1;
    /// Part of the stretch that repeats when the path's last node is a repeat node.
    bool isRepeat = false;

    /// True for the animation types whose leg follows a parabolic arc (JUMP, JUMP360, JUMPLOOKDOWN).
    static bool isJump(ANIM_TYPE type);

    /// Makes the class loadable from content as "Node".
    static void registerType();
};

}  // namespace game
