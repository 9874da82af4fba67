/*
 * Flushes go to whichever store is current at the call: the installed one, or a fallback built on
 * its first use.
 */
#include "engine/prefs/Prefs.h"

namespace engine {
namespace {

PreferenceStore* installedStore = nullptr;

PreferenceStore& fallbackStore() {
    static PreferenceStore store;
    return store;
}

}  // namespace

void Prefs::use(PreferenceStore* installed) { installedStore = installed; }

PreferenceStore& Prefs::store() { return installedStore ? *installedStore : fallbackStore(); }

bool Prefs::flush() { return store().flush(); }

}  // namespace engine
