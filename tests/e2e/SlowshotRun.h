// Runs the slowshot executable as a player would start it, on a data folder of its own, and reads back
// what it left: exit code, output, the report, the save and the analytics lines.
#pragma once

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace e2e {

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

/// A fresh temporary folder, removed with the object.
using TempDir = support::TempDir;

/// Runs SLOWSHOT_EXE with `args` (each passed as one argument) headless, without audio device.
RunResult runSlowshot(const std::vector<std::string>& args);

/// The whole file, or empty when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace e2e
