// One run of the executable: the data folder, the log, the save and the services around the engine,
// and the mode the command line asks for (print, validate, headless, window).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace engine {
class Engine;
class DataFolderLock;
class PreferenceStore;
class Analytics;
class AdSdk;
}  // namespace engine

namespace app {

class RunReport;

class App {
  public:
    explicit App(Options options);
    ~App();
    /// Runs what the options ask for; the process exit code.
    int run();

  private:
    /// Makes the data folder, takes it for this copy of the game, and opens the log, the save and the
    /// analytics in it. False, logged, when the folder cannot be used, another copy holds it, or the save in
    /// it cannot be kept.
    bool openDataFolder();
    int printPrefs() const;
    int validateContent();
    int renderLevel();
    /// The game itself: in a window, offscreen for a screenshot, or headless.
    int play();
    /// Steps a headless game played by the built-in player: until the attempts asked for are done (when
    /// `report` counts them), or for the fixed frame limit, or until a stop signal. 1 when attempts stop
    /// coming.
    int runHeadless(engine::Engine& engine, const RunReport& report);
    /// The content folder, then the clips synthesized by the build.
    std::vector<std::string> contentRoots() const;
    /// Builds an engine with the content roots, loaders, every component type, physics, skeletons, audio
    /// and the services; the presentation systems come with the window (or without one).
    std::unique_ptr<engine::Engine> makeEngine();

    Options options_;
    std::string dataDir_;
    std::string contentDir_;
    /// Held until the save is closed: declared before it, so destroyed after it.
    std::unique_ptr<engine::DataFolderLock> folderLock_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
    std::unique_ptr<engine::Analytics> analytics_;
    std::unique_ptr<engine::AdSdk> ads_;
};

}  // namespace app
