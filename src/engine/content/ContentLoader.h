// Reads scenes and templates from JSON content files into the engine.
//
// An entity is an object with "name", optional "tag", "id" (for references within the file), "active",
// "layer" (a physics layer name), "position" ([x, y] or [x, y, z], local), "rotation" (degrees), "scale"
// ([sx, sy] or one number), "components" (objects with "type", optional "enabled" and the class's fields)
// and "children". Instead of components, "template": "path" places a copy of that template here; its
// name, tag, id, active, layer and transform may be overridden and children added. Keys starting with
// "_" are comments. A scene file is {"entities": [entity, ...]} at "scenes/<Name>.json"; any object in it may
// take keys from part files with "include" (Includes.h). A template file is one entity at "<path>.json". A
// file with any error builds nothing: no entity of it survives and no hook of it runs; every problem is
// logged with file, JSON pointer and what was expected.
//
// Limits, so that no file can crash or hang a load: JSON nested at most kMaxJsonDepth deep (JsonText.h),
// entities nested at most kMaxEntityDepth deep counting those of included templates, no template that
// includes itself (directly or through others: the error names the chain of files), numbers that fit the
// member they are read into, and the transform bounds below. Classes bound their own fields at registration
// (NumberRange in TypeBuilder.h): what Box2D can take is in engine/physics/ColliderFields.h, RigidBody.cpp and
// PhysicsSettings.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/LoadContext.h"
#include "engine/core/Template.h"

namespace engine {

class Engine;
class SceneBuild;

/// Deepest nesting of entities in one load, counting the entities of the templates it places. The shipped
/// content nests 4 deep within a file and a few files deep; every tree walk of the engine recurses per
/// level, and tens of thousands of levels overflow the stack.
inline constexpr int kMaxEntityDepth = 64;
/// Largest coordinate of a local "position", world units. Up to here a float still resolves the world
/// to a hundredth of a unit, about Box2D's contact slop; the shipped content stays within ±600.
inline constexpr float kMaxPosition = 1e5f;
/// Largest "rotation" in degrees either way: ten turns. Content writes angles, not spin counts.
inline constexpr float kMaxRotation = 3600;
/// Largest "scale" factor either way (a mirror is negative); the shipped content stays within ±1.5, and
/// nested scales multiply, so a hundredfold per level is already generous.
inline constexpr float kMaxScale = 100;

/// Lets the engine load templates (resources of type Template, ".json"; a file is read and parsed when the
/// template is first built, so a problem in it shows there and in `checkTemplate`) and scenes by name
/// (`beginSceneFile`).
void installContentLoading(Engine& engine);

/// Loads "scenes/<name>.json" into the engine. Returns the problems found (nothing is built when any).
std::vector<ContentError> loadSceneFile(Engine& engine, const std::string& name);

/// "scenes/<name>.json" built into the engine a piece at a time (Engine::setSceneBuilder): the document read,
/// then one entity of the file per piece (a template instance placed in it is one piece with all it holds),
/// then its references a batch at a time. A file with any problem logs every one of them at its end and
/// leaves nothing of it, as `loadSceneFile` does.
std::unique_ptr<SceneBuild> beginSceneFile(Engine& engine, const std::string& name);

/// Builds a template under a scratch root with no hook run, runs the content rules of its classes on it
/// (ContentRules.h) and destroys it again, returning every problem found; for content validation.
std::vector<ContentError> checkTemplate(Engine& engine, const std::string& path);

/// Builds "scenes/<name>.json" with no hook run, runs the content rules of its classes on every entity
/// that could be built (even when the file has problems, so that one fault hides no other) and destroys it
/// again, returning every problem found: the loader's, as `loadSceneFile` reports them, then the rules'.
std::vector<ContentError> checkSceneFile(Engine& engine, const std::string& name);

}  // namespace engine
