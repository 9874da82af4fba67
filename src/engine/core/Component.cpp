/*
 * Connects a component to its engine, which it reaches through its entity, so `entity_` must be
 * set before most of these calls. Operations are looked up by name in the class record and run at
 * once or handed to the engine's scheduler. Scheduled calls and routines are registered with this
 * component as their owner, and the cancel and stop methods pass the same pointer to find them
 * again.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Component::~Component() = default;

Engine& Component::engine() const { return entity_->engine(); }

void Component::setEnabled(bool enabled) {
    // Setting the current value again returns early and triggers no refresh.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    engine().refreshComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && entity_->activeInHierarchy();
}

void Component::invoke(std::string_view operation, float delaySeconds) {
    auto it = type_->operations.find(operation);
    if (it == type_->operations.end()) {
        Log::error("invoke: " + type_->name + " has no operation '" + std::string(operation) + "'");
        return;
    }
    // The operation is copied into the scheduled call, so running it later needs no second lookup
    // by name.
    auto call = it->second;
    engine().schedule(this, std::string(operation), delaySeconds, [this, call] { call(*this); });
}

void Component::invoke(std::string name, float delaySeconds, std::function<void()> call) {
    engine().schedule(this, std::move(name), delaySeconds, std::move(call));
}

void Component::cancelInvoke(std::string_view name) { engine().cancelScheduled(this, name, false); }

void Component::cancelInvoke() { engine().cancelScheduled(this, {}, true); }

bool Component::isInvoking(std::string_view name) const { return engine().hasScheduled(this, name); }

bool Component::callOperation(std::string_view operation) {
    auto it = type_->operations.find(operation);
    if (it == type_->operations.end()) {
        Log::error(type_->name + " has no operation '" + std::string(operation) + "'");
        return false;
    }
    it->second(*this);
    return true;
}

RoutineId Component::startRoutine(Routine routine) { return engine().addRoutine(*this, std::move(routine)); }

void Component::stopRoutine(RoutineId id) {
    // Id 0 is what `stopAllRoutines` passes to mean every routine, so without this check stopping
    // an unset id would stop them all.
    if (id != 0) engine().stopRoutines(this, id);
}

void Component::stopAllRoutines() { engine().stopRoutines(this, 0); }

}  // namespace engine
