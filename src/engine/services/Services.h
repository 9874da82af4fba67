// The process-wide access point to the outside services: the ad network and the analytics logger.
#pragma once

#include "engine/services/AdSdk.h"
#include "engine/services/Analytics.h"

namespace engine {

/// The game calls the services as static operations, like a platform SDK. The application installs
/// the real instances; until then (tests, tools) fallbacks serve: an ad network with default settings
/// and an analytics logger that keeps events in memory.
class Services {
  public:
    /// Routes `ads()` to `sdk`, which must outlive its use; nullptr returns to the fallback.
    static void use(AdSdk* sdk);
    /// Routes `analytics()` to `logger`, which must outlive its use; nullptr returns to the fallback.
    static void use(Analytics* logger);
    /// The installed ad network, or the fallback.
    static AdSdk& ads();
    /// The installed analytics logger, or the fallback.
    static Analytics& analytics();
};

}  // namespace engine
