// Saves what the renderer has drawn this frame as a PNG. Must run before the frame is presented: the back
// buffer is undefined afterwards.
#pragma once

#include <string>

struct SDL_Renderer;

namespace engine {

/// Writes the renderer's current output to `path` as PNG. False, with a log line, when the pixels cannot be
/// read or the file cannot be written.
bool saveScreenshot(SDL_Renderer* renderer, const std::string& path);

}  // namespace engine
