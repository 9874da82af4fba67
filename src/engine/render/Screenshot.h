// Saves what the renderer has drawn this frame as a PNG. Must run before the frame is presented: the back
// buffer is undefined afterwards.
#pragma once

#include <string>

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

/// Writes the renderer's current output to `path` as PNG, whole or not at all (`writeOutputFile`). False,
/// with a log line naming the file and the reason, when the pixels cannot be read or encoded or the file
/// cannot be written (a full disk included). A renderer that draws into a picture in memory names it as
/// `drawnInto` (ARGB8888): its pixels are then encoded where they lie, with no copy made.
bool saveScreenshot(SDL_Renderer* renderer, const std::string& path, SDL_Surface* drawnInto = nullptr);

}  // namespace engine
