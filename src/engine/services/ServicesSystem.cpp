/*
 * Steps the ad service by unscaled frame time first, then hands out its queued events.
 */
#include "engine/services/ServicesSystem.h"

#include "engine/core/Engine.h"
#include "engine/services/Services.h"

namespace engine {

void ServicesSystem::beginFrame(Engine& engine) {
    AdSdk& ads = Services::ads();
    ads.advance(engine.time().unscaledDeltaTime);
    ads.deliverEvents();
}

}  // namespace engine
