// A call that content wires to a UI event: an operation by name on a component of some entity
// ("GameController.openSetting" on the entity tagged GameController).
#pragma once

#include <string>
#include <vector>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"

namespace engine {

struct UIBinding {
    /// Entity that holds the component.
    Ref<Entity> target;
    /// Content name of the component class; empty takes the first component that has the operation.
    std::string component;
    std::string operation;

    /// Calls the operation; a missing target or operation writes an error line and does nothing.
    void call() const;
    /// A stable text for this binding, used to register it once among finished callbacks.
    std::string key() const;
};

/// Reads `[{"target": "<entity id>", "component": "GameController", "operation": "openSetting"}, ...]`.
void readBindings(const Json& j, std::vector<UIBinding>& out, LoadContext& ctx);

}  // namespace engine
