// Reading a layer mask from content: a list of layer names (["Reflect", "Default"]), one name, or a
// number whose bits are the layers.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/content/LoadContext.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

/// Content field reader for LayerMask (found by the TypeBuilder of any component with a mask field).
void readField(const nlohmann::json& j, LayerMask& out, LoadContext& ctx);

}  // namespace engine
