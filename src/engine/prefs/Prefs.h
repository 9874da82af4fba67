// The process-wide preference store that the game's static progress operations read and write.
#pragma once

#include "engine/prefs/PreferenceStore.h"

namespace engine {

/// The platform's preference store as one access point: the store the application installed, or an
/// in-memory fallback so that tests and tools that install nothing still work (and persist nothing).
class Prefs {
  public:
    /// Routes `store()` to `installed`, which must outlive its use; nullptr returns to the fallback.
    static void use(PreferenceStore* installed);
    /// The installed store, or the in-memory fallback when none is installed.
    static PreferenceStore& store();
    /// Commits the current store's pending writes; the application calls this as the last thing before
    /// it exits. Returns false when the commit failed (logged by the store).
    static bool flush();
};

}  // namespace engine
