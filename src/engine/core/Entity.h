// An object of the scene: name, tag, layer, active flag, place in the hierarchy, transform and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Engine;

class Entity : public Object {
public:
    ~Entity() override;

    Engine& engine() const { return *engine_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    /// Tag for lookups ("Player", "Enemy"); empty when untagged.
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    /// Physics layer index (0 is "Default"); colliders of this entity take it.
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active, and not destroyed.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates this entity; components see onEnable/onDisable (and awake on first activation).
    void setActive(bool active);
    /// True once `Engine::destroy` has been called on this entity or an ancestor.
    bool isDestroying() const { return destroying_; }

    Entity* parent() const { return parent_; }
    /// Moves this entity under `parent` (null: a root) as its last child. With `keepWorld` the world
    /// position, rotation and scale stay as they are; otherwise the local ones do.
    void setParent(Entity* parent, bool keepWorld = true);
    const std::vector<Entity*>& children() const { return children_; }
    /// Index among the parent's children (or among the roots).
    int siblingIndex() const;
    /// Direct child by name (active or not), or null.
    Entity* findChild(std::string_view name) const;
    /// Descendant by name, depth first (active or not), or null.
    Entity* findDescendant(std::string_view name) const;

    // Transform. Positions are world units, rotations degrees counter-clockwise about the screen normal,
    // a scale of -1 on x mirrors. World depth (z) is the sum of the local depths along the hierarchy.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; touch(); }
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees) { localRotation_ = degrees; touch(); }
    Vec2 localScale() const { return localScale_; }
    void setLocalScale(Vec2 s) { localScale_ = s; touch(); }
    Vec3 position() const;
    void setPosition(Vec3 world);
    /// World rotation in degrees: the sum of the rotations along the hierarchy.
    float rotation() const;
    void setRotation(float worldDegrees);
    /// Product of the scales along the hierarchy.
    Vec2 lossyScale() const;
    /// Local to world in the plane.
    Affine2 localToWorld() const;
    Vec2 transformPoint(Vec2 local) const { return localToWorld().apply(local); }
    Vec2 transformDirection(Vec2 local) const { return localToWorld().applyVector(local); }
    Vec2 inverseTransformPoint(Vec2 world) const { return localToWorld().inverse().apply(world); }
    /// Grows whenever this entity's transform changes (not its ancestors'); lets systems skip unmoved ones.
    unsigned transformVersion() const { return transformVersion_; }

    // Components.
    template <class T, class... Args>
    T* add(Args&&... args);
    /// Adds a default-constructed component of a registered class.
    Component* add(const ComponentType& type) { return type.addTo(*this); }
    /// First component of type T (or derived), or null. Destroyed components are skipped.
    template <class T>
    T* get() const;
    template <class T>
    std::vector<T*> getAll() const;
    /// First T on this entity or a descendant, depth first; inactive descendants only when asked.
    template <class T>
    T* getInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getAllInChildren(bool includeInactive = false) const;
    /// First T on this entity or an ancestor.
    template <class T>
    T* getInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Component;
    Entity(Engine& engine, std::string name);
    Component* attach(std::unique_ptr<Component> c, const ComponentType& type);
    /// A change of transform or layer: a new version, and the engine's list of moved entities.
    void touch();
    void refreshHierarchy();
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    Engine* engine_;
    std::string name_;
    std::string tag_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    bool keepAlive_ = false;
    unsigned transformVersion_ = 0;
    bool listedMoved_ = false;  // on the engine's list of moved entities
    Entity* parent_ = nullptr;
    std::vector<Entity*> children_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec2 localScale_{1, 1};
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- templates ----

template <class T>
ComponentType& ComponentTypes::of() {
    static ComponentType type{typeid(T).name(), std::type_index(typeid(T)), hookMaskOf<T>(),
                              [](Entity& e) -> Component* { return e.add<T>(); }, {}, {}, {}};
    return type;
}

template <class T, class... Args>
T* Entity::add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
    T* raw = c.get();
    attach(std::move(c), ComponentTypes::of<T>());
    return raw;
}

template <class T>
T* Entity::get() const {
    for (const auto& c : components_)
        if (!c->destroying_)
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Entity::getAll() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->destroying_)
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void Entity::collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (destroying_ || (!includeInactive && !activeInHierarchy_)) return;
    for (const auto& c : components_)
        if (!c->destroying_)
            if (T* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
                if (firstOnly) return;
            }
    for (Entity* child : children_) {
        child->collectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* Entity::getInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> Entity::getAllInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* Entity::getInParent() const {
    for (const Entity* e = this; e; e = e->parent_)
        if (T* t = e->get<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::get() const {
    return entity_->get<T>();
}

}  // namespace engine
