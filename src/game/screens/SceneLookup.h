// Finding a component of which the scene holds one, for the screens that talk to each other (the scene
// controller is found through LevelRun::find).
//
// Floor: the screens floor: panels, dialogs and widgets. It stands on course, audio and progress; the
// scene controller is reached through LevelRun, and it opens and fills the screens from above.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"

namespace game {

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
