// A stored entity tree that can be copied into the scene (a segment, an enemy, a bullet).
#pragma once

#include <memory>
#include <string>

namespace engine {

class Engine;
class Entity;

class Template {
public:
    virtual ~Template() = default;
    /// Resource path it was loaded from ("enemies/Enemy1").
    virtual const std::string& name() const = 0;
    /// Builds a copy under `parent` (null: a root) at its stored local transform. The engine calls this
    /// with activation held, so the copy's components awake only once the whole copy exists.
    virtual Entity* build(Engine& engine, Entity* parent) const = 0;
};

using TemplateRef = std::shared_ptr<const Template>;

}  // namespace engine
