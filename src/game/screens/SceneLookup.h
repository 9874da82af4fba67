// Finding the scene's single instances that the screens talk to: the scene controller behind the tag
// "GameController" and a component of which the scene holds one.
#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "game/flow/GameController.h"

namespace game {

/// The controller on the active entity tagged "GameController"; null, with an error naming `who`, when
/// there is none.
inline GameController* findGameController(engine::Engine& engine, std::string_view who) {
    engine::Entity* e = engine.findWithTag("GameController");
    GameController* c = e ? e->get<GameController>() : nullptr;
    if (!c) engine::Log::error(std::string(who) + ": no GameController on an entity tagged GameController");
    return c;
}

/// The first live component of type T in the scene, active or not; null when there is none.
template <class T>
T* findComponentInScene(engine::Engine& engine) {
    T* found = nullptr;
    engine.forEachComponent([&found](engine::Component& c) {
        if (!found && !c.entity().isDestroying())
            if (T* t = dynamic_cast<T*>(&c)) found = t;
    });
    return found;
}

}  // namespace game
