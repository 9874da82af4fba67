// The game in a web page: the same engine, game and window as on the desktop, with the frame driven by the
// browser, the page's visibility as the background pause, the save in IndexedDB and a status for the page.
#pragma once

#include "app/CommandLine.h"

namespace app {

/// Starts the game in the page and returns at once; the browser calls every frame from then on. The page
/// mounts the data folder (`options.dataDir`) over IndexedDB and loads it before it calls main. 1, logged,
/// when the game cannot start.
int startInBrowser(const Options& options);

}  // namespace app
