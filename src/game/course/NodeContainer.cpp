/*
 * Makes path segments loadable and checks that each one is self-contained: its nodes and its end
 * point must sit in the entity tree below the segment. The rule reports every bad entry, not just
 * the first.
 */
#include "game/course/NodeContainer.h"

#include "engine/content/TypeBuilder.h"

namespace game {

namespace {

// Climbs the parent chain from e until it meets root. The root itself counts as inside, and a null
// e gives false.
bool isWithin(const engine::Entity* e, const engine::Entity& root) {
    for (; e; e = e->parent())
        if (e == &root) return true;
    return false;
}

}  // namespace

void NodeContainer::registerType() {
    engine::TypeBuilder<NodeContainer>("NodeContainer")
        .field("nodeList", &NodeContainer::nodeList)
        .field("endPoint", &NodeContainer::endPoint)
        .rule([](const NodeContainer& c, engine::RuleContext& rules) {
            // The index goes into the reported field path, so a bad third entry reads as
            // nodeList/2.
            for (size_t i = 0; i < c.nodeList.size(); ++i) {
                const Node* node = c.nodeList[i].get();
                if (!node)
                    rules.report(c, "nodeList/" + std::to_string(i), "names no node");
                else if (!isWithin(&node->entity(), c.entity()))
                    rules.report(c, "nodeList/" + std::to_string(i), "names a node outside the segment");
            }
            if (c.nodeList.empty()) rules.report(c, "nodeList", "the segment has no nodes");
            if (!c.endPoint)
                rules.report(c, "endPoint", "is not set: the next segment has nowhere to begin");
            else if (!isWithin(c.endPoint.get(), c.entity()))
                rules.report(c, "endPoint", "must be an entity of the segment");
        });
}

}  // namespace game
