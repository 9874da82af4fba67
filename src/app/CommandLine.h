// The executable's flags: parsed into Options, or a clear error for the usage text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

/// Ten minutes of game at 60 frames a second, far beyond any level: a headless run without --levels stops
/// there, one counting attempts gives up when that long passes without one, and --at-frame goes no further.
inline constexpr int kHeadlessFrameLimit = 60 * 60 * 10;

struct Options {
    std::string dataDir;     ///< empty: the platform's per-user folder
    std::string contentDir;  ///< empty: the content folder of the build
    std::optional<unsigned long long> seed;
    bool headless = false;
    bool autoplay = false;
    bool humanPlayer = false;   ///< --autoplay=human: the built-in player plays as a person does
    std::optional<int> levels;  ///< stop after this many level attempts
    std::optional<int> level;   ///< store as the current level first
    std::string reportFile;
    std::string screenshotFile;
    int atFrame = 1;  ///< frame whose picture --screenshot saves, 1 to kHeadlessFrameLimit
    std::optional<int> renderLevel;
    std::string outFile;
    bool printPrefs = false;
    bool validateContent = false;
    bool debugOverlay = false;
    bool help = false;
};

struct ParseResult {
    std::optional<Options> options;  ///< set when the command line is valid
    std::string error;               ///< what is wrong, naming the flag
};

/// Parses argv[1..]. Flags take their value as the next argument, which may not itself start with "--" (a
/// forgotten value would otherwise swallow the next flag); numbers out of their range are refused as such.
/// The result passes `checkOptions`.
ParseResult parseCommandLine(const std::vector<std::string>& args);

/// What is wrong with a combination of options, or empty. A headless run needs something to do: the
/// built-in player, a screenshot, or one of the modes that print and exit; without the built-in player
/// nothing starts a level, so it cannot count attempts.
std::string checkOptions(const Options& options);

/// The usage text listing every flag.
std::string usage();

}  // namespace app
