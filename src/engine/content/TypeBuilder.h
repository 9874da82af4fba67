// Registers a component class with the content loader: its name, its fields (name -> member), its
// operations (name -> member function) and its content rules (ContentRules.h). Beside each class:
//     void Node::registerType() {
//         engine::TypeBuilder<Node>("Node")
//             .enumField("animationType", &Node::animationType, {{"JUMP", 0}, {"RUN", 1}})
//             .field("jumpForce", &Node::jumpForce)
//             .rule([](const Node& n, RuleContext& rules) {
//                 if (n.jumpTime < 0) rules.report(n, "jumpTime", "a jump cannot take negative time");
//             });
//     }
// Field values in JSON: numbers, booleans, strings; [x, y] or [x, y, z] for vectors; "#rrggbb[aa]" or
// [r, g, b, a] for colours; an entity reference is the "id" (or name path) of an entity in the same file;
// a component reference names its entity the same way; a resource (template, clip, ...) is its path.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/ContentRules.h"
#include "engine/content/LoadContext.h"
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"

namespace engine {

using Json = nlohmann::json;

/// Bounds that a number field (every component of a vector, every element of a list) must keep; a value
/// outside is refused with the bounds in the message. Classes give their fields ranges where the systems
/// behind them cannot take any finite number (Box2D sizes, damping, solver counts).
struct NumberRange {
    /// Smallest value accepted, or with `excludeMin` the bound every value must lie above.
    double min;
    /// Largest value accepted.
    double max;
    /// True: `min` itself is refused (sizes that must be positive).
    bool excludeMin = false;
    /// True when `v` lies within the bounds.
    bool contains(double v) const { return (excludeMin ? v > min : v >= min) && v <= max; }
    /// "a number from -100000 to 100000", "a number above 0 and at most 10000".
    std::string describe() const;
};

// Readers of single values; each reports a wrong value through `ctx` and leaves `out` unchanged. Numbers are
// range-checked before they are narrowed: an int takes only what fits 32 bits, a float only what stays
// finite as a float (within ±3.4e38). The overloads with a NumberRange also keep to its bounds.
void readField(const Json& j, bool& out, LoadContext& ctx);
void readField(const Json& j, int& out, LoadContext& ctx);
void readField(const Json& j, float& out, LoadContext& ctx);
void readField(const Json& j, double& out, LoadContext& ctx);
void readField(const Json& j, std::string& out, LoadContext& ctx);
void readField(const Json& j, Vec2& out, LoadContext& ctx);
void readField(const Json& j, Vec3& out, LoadContext& ctx);
void readField(const Json& j, Color& out, LoadContext& ctx);
void readField(const Json& j, int& out, LoadContext& ctx, const NumberRange& range);
void readField(const Json& j, float& out, LoadContext& ctx, const NumberRange& range);
void readField(const Json& j, double& out, LoadContext& ctx, const NumberRange& range);
void readField(const Json& j, Vec2& out, LoadContext& ctx, const NumberRange& range);
void readField(const Json& j, Vec3& out, LoadContext& ctx, const NumberRange& range);

// Helpers for the templates below (defined with the JSON library).
bool jsonIsNull(const Json& j);
/// Number of elements, or nothing (and an error) when `j` is not an array.
std::optional<size_t> jsonArraySize(const Json& j, LoadContext& ctx);
const Json& jsonAt(const Json& j, size_t index);
/// The string, or nothing (and an error) when `j` is not a string.
std::optional<std::string> jsonString(const Json& j, LoadContext& ctx);
/// The string, or nothing (and no error) when `j` is not a string.
std::optional<std::string> jsonText(const Json& j);
/// An integer or one of the names; nothing (and an error listing the names) otherwise.
std::optional<int> jsonEnum(const Json& j, const std::vector<std::pair<std::string, int>>& names, LoadContext& ctx);

/// Entity or component reference: resolved once the whole file exists.
template <class T>
void readField(const Json& j, Ref<T>& out, LoadContext& ctx) {
    if (jsonIsNull(j)) {
        out.reset();
        return;
    }
    auto id = jsonString(j, ctx);
    if (!id) return;
    ctx.deferEntity(*id, [&out, id = *id](Entity* e) -> std::string {
        if constexpr (std::is_same_v<T, Entity>) {
            out = e;
        } else {
            T* c = e ? e->get<T>() : nullptr;
            out = c;
            if (e && !c) return "entity '" + id + "' has no " + ComponentTypes::of<T>().name;
        }
        return {};
    });
}

/// Resource by path (templates, clips, skeleton data).
template <class T>
void readField(const Json& j, std::shared_ptr<T>& out, LoadContext& ctx) {
    if (jsonIsNull(j)) {
        out.reset();
        return;
    }
    auto path = jsonString(j, ctx);
    if (!path) return;
    auto res = ctx.resources().template load<std::remove_const_t<T>>(*path);
    if (!res) {
        ctx.error("no resource '" + *path + "'");
        return;
    }
    out = std::move(res);
}

/// A list; `extra` (a NumberRange) applies to every element.
template <class T, class... Extra>
void readField(const Json& j, std::vector<T>& out, LoadContext& ctx, const Extra&... extra) {
    auto n = jsonArraySize(j, ctx);
    if (!n) return;
    // A list of resources whose loader allows it is loaded side by side first; each element then comes from
    // the cache as a lone one would.
    if constexpr (requires { typename T::element_type; }) {
        using R = std::remove_const_t<typename T::element_type>;
        if (std::is_same_v<T, std::shared_ptr<typename T::element_type>> &&
            ctx.resources().template loadsSideBySide<R>()) {
            std::vector<std::string> paths;
            for (size_t i = 0; i < *n; ++i)
                if (auto path = jsonText(jsonAt(j, i)); path && Resources::isSafePath(*path))
                    paths.push_back(*path);
            ctx.resources().template loadAll<R>(paths);
        }
    }
    out.clear();
    // Sized before reading: deferred references keep the address of their element.
    out.resize(*n);
    for (size_t i = 0; i < *n; ++i) {
        LoadContext::Scope s = ctx.at(i);
        readField(jsonAt(j, i), out[i], ctx, extra...);
    }
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(std::string name) : type_(ComponentTypes::of<T>()) {
        type_.name = std::move(name);
        type_.fields.clear();
        type_.rules.clear();
        ComponentTypes::publish(type_);
    }

    /// A field of any type with a reader above.
    template <class M>
    TypeBuilder& field(std::string name, M T::*member) {
        type_.fields.push_back({std::move(name), [member](Component& c, const Json& j, LoadContext& ctx) {
                                    readField(j, static_cast<T&>(c).*member, ctx);
                                }});
        return *this;
    }
    /// A number field (or vector, or list of them) whose every value must lie within `range`.
    template <class M>
    TypeBuilder& field(std::string name, M T::*member, NumberRange range) {
        type_.fields.push_back({std::move(name), [member, range](Component& c, const Json& j, LoadContext& ctx) {
                                    readField(j, static_cast<T&>(c).*member, ctx, range);
                                }});
        return *this;
    }
    /// An enumeration field: an integer or one of the names.
    template <class E>
    TypeBuilder& enumField(std::string name, E T::*member, std::initializer_list<std::pair<std::string, int>> names) {
        std::vector<std::pair<std::string, int>> table(names);
        type_.fields.push_back({std::move(name), [member, table](Component& c, const Json& j, LoadContext& ctx) {
                                    if (auto v = jsonEnum(j, table, ctx)) static_cast<T&>(c).*member = static_cast<E>(*v);
                                }});
        return *this;
    }
    /// A field with a reader of its own.
    TypeBuilder& customField(std::string name, std::function<void(T&, const Json&, LoadContext&)> read) {
        type_.fields.push_back({std::move(name), [read = std::move(read)](Component& c, const Json& j, LoadContext& ctx) {
                                    read(static_cast<T&>(c), j, ctx);
                                }});
        return *this;
    }
    /// A content rule: what the class needs of its content that no field's reader sees alone (a reference
    /// that must be set, a child it finds by name, a tag others find it by). Content checks run it on every
    /// built component of the class and collect what it reports.
    TypeBuilder& rule(std::function<void(const T&, RuleContext&)> check) {
        type_.rules.push_back([check = std::move(check)](const Component& c, RuleContext& rules) {
            check(static_cast<const T&>(c), rules);
        });
        return *this;
    }
    /// An operation callable by name (scheduled calls, button bindings).
    TypeBuilder& op(const std::string& name, void (T::*method)()) {
        type_.operations[name] = [method](Component& c) { (static_cast<T&>(c).*method)(); };
        return *this;
    }

private:
    ComponentType& type_;
};

}  // namespace engine
