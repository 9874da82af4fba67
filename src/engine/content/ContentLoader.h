// Reads scenes and templates from JSON content files into the engine.
//
// An entity is an object with "name", optional "tag", "id" (for references within the file), "active",
// "layer" (a physics layer name), "position" ([x, y] or [x, y, z], local), "rotation" (degrees), "scale"
// ([sx, sy] or one number), "components" (objects with "type", optional "enabled" and the class's fields)
// and "children". Instead of components, "template": "path" places a copy of that template here; its
// name, tag, id, active, layer and transform may be overridden and children added. Keys starting with
// "_" are comments. A scene file is {"entities": [entity, ...]} at "scenes/<Name>.json"; a template file is
// one entity at "<path>.json". A file with any error builds nothing: no entity of it survives and no hook
// of it runs; every problem is logged with file, JSON pointer and what was expected.
#pragma once

#include <string>
#include <vector>

#include "engine/content/LoadContext.h"
#include "engine/core/Template.h"

namespace engine {

class Engine;

/// Lets the engine load templates (resources of type Template, ".json") and scenes by name.
void installContentLoading(Engine& engine);

/// Loads "scenes/<name>.json" into the engine. Returns the problems found (nothing is built when any).
std::vector<ContentError> loadSceneFile(Engine& engine, const std::string& name);

/// Builds a template under a scratch root and destroys it again, returning every problem found; for
/// content validation.
std::vector<ContentError> checkTemplate(Engine& engine, const std::string& path);

}  // namespace engine
