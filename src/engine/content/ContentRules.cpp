#include "engine/content/ContentRules.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"

namespace engine {

namespace {

using Json = nlohmann::json;

/// The string at `key` of a JSON object, or "" (a wrong type is the loader's to report).
std::string textOf(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// Index in `list` of the `nth` element (counting from 0) whose `key` is `value`, or -1.
int nthWith(const Json& list, const char* key, const std::string& value, size_t nth) {
    if (!list.is_array()) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].is_object() && textOf(list[i], key) == value && nth-- == 0) return static_cast<int>(i);
    return -1;
}

/// How many of `items` before `item` satisfy `same`.
template <class List, class Item, class Same>
size_t countBefore(const List& items, const Item* item, Same same) {
    size_t n = 0;
    for (const auto& other : items) {
        if (&*other == item) break;
        n += same(*other);
    }
    return n;
}

}  // namespace

/// The place of an entity or a component in the file: its JSON object and pointer, and whether that is its
/// own (false: the nearest place above it that the file holds).
struct RuleContext::Place {
    const Json* json = nullptr;
    std::string pointer;
    bool exact = false;
};

RuleContext::RuleContext(Engine& engine, std::string file, const Json& json, std::vector<const Entity*> roots)
    : engine_(engine), file_(std::move(file)), json_(json), roots_(std::move(roots)) {}

RuleContext::Place RuleContext::placeOf(const Entity& entity) const {
    std::vector<const Entity*> chain;
    const Entity* at = &entity;
    for (; at && std::find(roots_.begin(), roots_.end(), at) == roots_.end(); at = at->parent())
        chain.push_back(at);
    if (!at) return {};
    Place place;
    if (json_.is_object() && json_.contains("entities")) {
        const Json& entities = json_["entities"];
        size_t nth = countBefore(roots_, at, [&](const Entity& e) { return e.name() == at->name(); });
        int index = nthWith(entities, "name", at->name(), nth);
        if (index < 0) return {};
        place = {&entities[static_cast<size_t>(index)], "/entities/" + std::to_string(index), true};
    } else {
        place = {&json_, "", true};
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Entity& child = **it;
        auto children = place.json->find("children");
        const Entity* parent = child.parent();
        size_t nth = countBefore(parent->children(), &child,
                                 [&](const Entity& e) { return e.name() == child.name(); });
        int index = children == place.json->end() ? -1 : nthWith(*children, "name", child.name(), nth);
        if (index < 0) {
            place.exact = false;
            return place;
        }
        place.json = &(*children)[static_cast<size_t>(index)];
        place.pointer += "/children/" + std::to_string(index);
    }
    return place;
}

RuleContext::Place RuleContext::placeOf(const Component& component) const {
    Place place = placeOf(component.entity());
    if (!place.exact) return place;
    const std::string& type = component.type().name;
    size_t nth = countBefore(component.entity().components(), &component,
                             [&](const Component& c) { return c.type().name == type; });
    auto list = place.json->find("components");
    int index = list == place.json->end() ? -1 : nthWith(*list, "type", type, nth);
    if (index < 0) return {place.json, place.pointer, false};
    return {&(*list)[static_cast<size_t>(index)], place.pointer + "/components/" + std::to_string(index),
            true};
}

void RuleContext::add(Place place, std::string_view below, std::string message) {
    // Below a place the file does not hold as the thing's own, a key would name something else.
    if (place.exact && !below.empty()) place.pointer += "/" + std::string(below);
    problems_.push_back({file_, std::move(place.pointer), std::move(message)});
}

void RuleContext::report(const Component& component, std::string_view field, std::string message) {
    add(placeOf(component), field, std::move(message));
}

void RuleContext::report(const Entity& entity, std::string_view key, std::string message) {
    add(placeOf(entity), key, std::move(message));
}

void RuleContext::runRules() {
    for (const Entity* root : roots_)
        if (root) runRules(*root);
}

void RuleContext::runRules(const Entity& entity) {
    for (const auto& component : entity.components())
        for (const auto& rule : component->type().rules) rule(*component, *this);
    for (const Entity* child : entity.children()) runRules(*child);
}

}  // namespace engine
