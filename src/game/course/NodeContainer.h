// The root of a level segment: its path nodes in visiting order and the point where the next segment begins.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "game/course/Node.h"

namespace game {

class NodeContainer : public engine::Component {
  public:
    /// The segment's nodes in the order the player visits them; never empty in valid content.
    std::vector<engine::Ref<Node>> nodeList;
    /// An entity inside the segment; its world position is where the next segment's origin goes.
    engine::Ref<engine::Entity> endPoint;

    /// Makes the class loadable from content as "NodeContainer".
    static void registerType();
};

}  // namespace game
