/*
 * Keeps one process-wide map from content name to component type record: publish fills it, find
 * and all read it.
 */
#include "engine/core/ComponentType.h"

#include <mutex>

namespace engine {
namespace {

std::map<std::string, ComponentType*, std::less<>>& byName() {
    static std::map<std::string, ComponentType*, std::less<>> table;
    return table;
}

}  // namespace

const FieldInfo* ComponentType::findField(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const ComponentType* ComponentTypes::find(std::string_view name) {
    auto it = byName().find(name);
    return it == byName().end() ? nullptr : it->second;
}

// The map holds the address and no copy, so `type` must outlive the lookups; a second type of the
// same name replaces the first.
void ComponentTypes::publish(ComponentType& type) { byName()[type.name] = &type; }

std::vector<const ComponentType*> ComponentTypes::all() {
    std::vector<const ComponentType*> out;
    for (auto& [name, t] : byName()) out.push_back(t);
    return out;
}

}  // namespace engine
