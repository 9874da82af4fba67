// What the engine knows of a component class: its content name, which hooks it overrides, its named
// operations (for scheduled calls and UI bindings), its content fields and its content rules.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Component;
class Entity;
class LoadContext;
class RuleContext;

/// Bits of the per-frame hooks a class overrides; the engine calls only those.
enum Hook : uint32_t {
    kHookUpdate = 1u << 0,
    kHookLateUpdate = 1u << 1,
    kHookFixedUpdate = 1u << 2,
    kHookGui = 1u << 3,
    kHookTrigger = 1u << 4,
    kHookCollision = 1u << 5,
    kHookApplicationPause = 1u << 6,
};

/// One content field: its name in JSON and how to read it into a component.
struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
};

/// One content rule: looks at a built component of the class and reports through the context what its
/// content lacks (engine/content/ContentRules.h).
using ContentRule = std::function<void(const Component&, RuleContext&)>;

struct ComponentType {
    /// Name in content files ("GameController"); the C++ type name until the class registers one.
    std::string name;
    std::type_index type;
    uint32_t hooks = 0;
    /// Adds a default-constructed component of this class to an entity.
    std::function<Component*(Entity&)> addTo;
    /// Operations callable by name: `invoke("closeToast", 3)`, a button's click binding.
    std::map<std::string, std::function<void(Component&)>, std::less<>> operations;
    /// Fields settable from content, in declaration order.
    std::vector<FieldInfo> fields;
    /// What the class needs of its content beyond its fields' readers, in declaration order.
    std::vector<ContentRule> rules;
    /// Default values of a new instance, written as JSON by the content layer (for validation and docs).
    const FieldInfo* findField(std::string_view field) const;
};

/// The process-wide table of component classes by content name. Classes register once, at start-up,
/// through the content layer's `TypeBuilder` (engine and game each have one function listing theirs).
class ComponentTypes {
public:
    /// The type record of T, created on first use.
    template <class T>
    static ComponentType& of();
    /// The class registered under `name`, or null.
    static const ComponentType* find(std::string_view name);
    /// Makes `type` findable under its name; registering the same class twice is harmless.
    static void publish(ComponentType& type);
    /// Every published class, by name.
    static std::vector<const ComponentType*> all();
};

}  // namespace engine
