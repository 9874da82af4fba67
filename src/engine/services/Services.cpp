/*
 * Resolves each service call to an installed instance, held by plain pointer and not owned, or to
 * a local fallback.
 */
#include "engine/services/Services.h"

namespace engine {
namespace {

AdSdk* installedAds = nullptr;
Analytics* installedAnalytics = nullptr;

}  // namespace

void Services::use(AdSdk* sdk) { installedAds = sdk; }

void Services::use(Analytics* logger) { installedAnalytics = logger; }

AdSdk& Services::ads() {
    // Built on the first call, even when another instance is installed.
    static AdSdk fallback;
    return installedAds ? *installedAds : fallback;
}

Analytics& Services::analytics() {
    static Analytics fallback;
    return installedAnalytics ? *installedAnalytics : fallback;
}

}  // namespace engine
