// Content rules: what a class needs of its content beyond what the readers of its fields can see alone (a
// reference that must be set, a child it looks for by name, a tag others find it by, a time that must be
// positive). Each class declares them beside its fields with `TypeBuilder::rule`; the content checks
// (`checkTemplate`, `checkSceneFile` in ContentLoader.h) build a file with no hook run, run every rule of
// every component in it and report what the rules found, each problem at the JSON pointer of the entity,
// component or field it is about. A rule only reads: it changes nothing and keeps nothing it is shown.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/LoadContext.h"

namespace engine {

class Component;
class Engine;
class Entity;

/// What a rule is given besides its component: the engine the content was built in (resources, systems) and
/// where to report. Places are found by name from the file's root entities: the n-th entity of a name among
/// its siblings is the n-th child of that name in the file, the n-th component of a class the n-th
/// component of that "type". What the file does not hold by name (an entity of an included template, one
/// that code made, a component that a template instance brings) is reported at the nearest place above it
/// that the file holds, without the field or key.
class RuleContext {
  public:
    /// Checking what was built from `file`: `json` is one entity (a template; `roots` holds its root entity)
    /// or a scene ({"entities": [...]}; `roots` holds the root entities built from it, in file order).
    /// `json` and the roots must outlive the context.
    RuleContext(Engine& engine, std::string file, const nlohmann::json& json,
                std::vector<const Entity*> roots);

    /// The engine the content was built in.
    Engine& engine() const { return engine_; }
    /// Reports a problem of `component`: `field` is the place below the component, without the leading
    /// slash ("totalHP", "nodeList/2"), or "" for the component as a whole.
    void report(const Component& component, std::string_view field, std::string message);
    /// Reports a problem of `entity`: `key` is one of its keys ("tag", "children", "components"), or ""
    /// for the entity as a whole.
    void report(const Entity& entity, std::string_view key, std::string message);

    /// Runs every rule of every component under the roots, inactive entities and disabled components
    /// included, parents before children.
    void runRules();
    /// What was reported so far, in order.
    const std::vector<ContentError>& problems() const { return problems_; }

  private:
    struct Place;
    Place placeOf(const Entity& entity) const;
    Place placeOf(const Component& component) const;
    void add(Place place, std::string_view below, std::string message);
    void runRules(const Entity& entity);

    Engine& engine_;
    std::string file_;
    const nlohmann::json& json_;
    std::vector<const Entity*> roots_;
    std::vector<ContentError> problems_;
};

}  // namespace engine
