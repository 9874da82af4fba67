#include "game/course/NodeContainer.h"

#include "engine/content/TypeBuilder.h"

namespace game {

void NodeContainer::registerType() {
    engine::TypeBuilder<NodeContainer>("NodeContainer")
        .field("nodeList", &NodeContainer::nodeList)
        .field("endPoint", &NodeContainer::endPoint);
}

}  // namespace game
