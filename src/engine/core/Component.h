// Base of every component: its entity, the lifecycle hooks the engine calls, scheduled calls by
// operation name and resumable routines.
//
// Lifecycle: `awake` when the entity is first active in the hierarchy (after all fields and references of
// the scene or template being created are set), `onEnable` each time it becomes active and enabled, `start`
// once before its first `update`, then per frame `fixedUpdate` (per physics step), `update`, `lateUpdate`
// and `onGui`; `onDisable` when it stops being active and enabled; `onDestroy` at the end of the frame in
// which it was destroyed. Any hook may create or destroy entities and components: creations take part from
// the next stage on, destructions take effect at once for lookups and `Ref`s, and free memory at frame end.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/ComponentType.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Engine;
class Entity;
class Collider;
struct Collision;
class Gui;

class Component : public Object {
public:
    ~Component() override;

    /// The entity this component is attached to.
    Entity& entity() const { return *entity_; }
    Engine& engine() const;
    /// The class record (name, operations, fields).
    const ComponentType& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    /// Enables or disables this component; fires onEnable/onDisable as its effective state changes.
    void setEnabled(bool enabled);
    /// Enabled, entity active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;

    /// Shortcut for entity().get<T>().
    template <class T>
    T* get() const;

    /// Calls the operation registered under `operation` after `delaySeconds` of game time.
    /// An unknown operation writes an error line and schedules nothing.
    void invoke(std::string_view operation, float delaySeconds);
    /// Calls `call` after `delaySeconds` of game time, cancellable under `name`.
    void invoke(std::string name, float delaySeconds, std::function<void()> call);
    /// Cancels every pending scheduled call of this component with this name.
    void cancelInvoke(std::string_view name);
    /// Cancels every pending scheduled call of this component.
    void cancelInvoke();
    /// True while a call of this name is pending.
    bool isInvoking(std::string_view name) const;
    /// Calls the named operation now; false (and an error line) when the class has no such operation.
    bool callOperation(std::string_view operation);

    /// Starts a routine owned by this component (it has already run up to its first wait).
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Hooks. Override the ones you need; the engine only calls per-frame hooks that a class overrides.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    /// Immediate-mode GUI pass, after the world and the UI are drawn.
    virtual void onGui(Gui&) {}
    /// `other` (a trigger, or a collider entering this trigger) began to overlap one of this entity's colliders.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    /// A solid contact began between one of this entity's colliders and another.
    virtual void onCollisionStart(const Collision&) {}
    /// The application went to the background (true) or came back (false).
    virtual void onApplicationPause(bool /*paused*/) {}

protected:
    Component() = default;

private:
    friend class Entity;
    friend class Engine;
    Entity* entity_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // onEnable has run without a matching onDisable
    bool destroying_ = false;
    bool startQueued_ = false;
};

/// Which per-frame hooks T overrides, read off the member types at compile time.
template <class T>
constexpr uint32_t hookMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), decltype(&Component::update)>) m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), decltype(&Component::lateUpdate)>) m |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), decltype(&Component::fixedUpdate)>) m |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onGui), decltype(&Component::onGui)>) m |= kHookGui;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), decltype(&Component::onTriggerEnter)> ||
                  !std::is_same_v<decltype(&T::onTriggerExit), decltype(&Component::onTriggerExit)>)
        m |= kHookTrigger;
    if constexpr (!std::is_same_v<decltype(&T::onCollisionStart), decltype(&Component::onCollisionStart)>)
        m |= kHookCollision;
    if constexpr (!std::is_same_v<decltype(&T::onApplicationPause), decltype(&Component::onApplicationPause)>)
        m |= kHookApplicationPause;
    return m;
}

}  // namespace engine
