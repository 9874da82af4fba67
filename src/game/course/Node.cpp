/*
 * Decides which animation types travel along an arc and makes path nodes loadable from content.
 * The loading rule reuses that decision and reports nodes whose times could not drive their
 * movement, naming the entity so the content can be found.
 */
#include "game/course/Node.h"

#include "engine/content/TypeBuilder.h"

namespace game {

bool Node::isJump(ANIM_TYPE type) {
    return type == ANIM_TYPE::JUMP || type == ANIM_TYPE::JUMP360 || type == ANIM_TYPE::JUMPLOOKDOWN;
}

void Node::registerType() {
    // The numbers in both tables must equal the enum values in the header, which count up from 0:
    // JUMPLOOKDOWN is the ninth entry, so 8. Inserting an enum value in the middle shifts those
    // after it.
    engine::TypeBuilder<Node>("Node")
        .enumField("animationType", &Node::animationType,
                   {{"JUMP", 0},
                    {"RUN", 1},
                    {"SLIDE", 2},
                    {"FALL", 3},
                    {"IDLE", 4},
                    {"JUMP360", 5},
                    {"ROLL360", 6},
                    {"ROLL360BACKWARD", 7},
                    {"JUMPLOOKDOWN", 8}})
        .enumField("actionType", &Node::actionType,
                   {{"NONE", 0}, {"START_SHOOT", 1}, {"END_SHOOT", 2}, {"WIN", 3}})
        .field("startDegree", &Node::startDegree)
        .field("endDegree", &Node::endDegree)
        .field("jumpForce", &Node::jumpForce)
        .field("jumpTime", &Node::jumpTime)
        .field("actionTime", &Node::actionTime)
        .field("isRepeat", &Node::isRepeat)
        .rule([](const Node& n, engine::RuleContext& rules) {
            const std::string name = "node '" + n.entity().name() + "'";
            // The aim sweep's pace and the somersault's playback speed come from their time.
            if (n.actionType == ACTION_TYPE::START_SHOOT && !(n.actionTime > 0))
                rules.report(n, "actionTime", name + ": the aim sweep needs a positive actionTime");
            // Written as a negated comparison so that a NaN is reported along with zero and
            // negative times.
            if ((n.animationType == ANIM_TYPE::JUMP360 || n.animationType == ANIM_TYPE::ROLL360 ||
                 n.animationType == ANIM_TYPE::ROLL360BACKWARD) &&
                !(n.actionTime > 0))
                rules.report(n, "actionTime", name + ": a somersault needs a positive actionTime");
            // Zero passes here, unlike actionTime above, because a jump of no duration simply
            // lands at once.
            if (isJump(n.animationType) && n.jumpTime < 0)
                rules.report(n, "jumpTime", name + ": a jump cannot take negative time");
        });
}

}  // namespace game
