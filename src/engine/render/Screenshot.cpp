/*
 * Gets the renderer's current output as ARGB8888 pixels, encodes them as PNG and writes the file.
 * The steps form one chain in which a failure logs its reason and skips the rest. The result is
 * true only once the file has been written.
 */
#include "engine/render/Screenshot.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "engine/render/PngEncoder.h"

namespace engine {

bool saveScreenshot(SDL_Renderer* renderer, const std::string& path, SDL_Surface* drawnInto) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        Log::error(std::string("screenshot: no output to read: ") + SDL_GetError());
        return false;
    }
    // Size and format must both match, because the encoder reads w × h pixels of this layout
    // straight from the surface. Otherwise the pixels are copied into a temporary surface.
    bool inPlace = drawnInto && drawnInto->w == w && drawnInto->h == h &&
                   drawnInto->format->format == SDL_PIXELFORMAT_ARGB8888;
    SDL_Surface* surface =
        inPlace ? drawnInto : SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::error(std::string("screenshot: ") + SDL_GetError());
        return false;
    }
    // In place, the commands SDL still holds must reach the picture first.
    bool ok = inPlace ? SDL_RenderFlush(renderer) == 0
                      : SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                                             surface->pitch) == 0;
    std::vector<uint8_t> png;
    if (!ok) {
        // After a failed read the encoder never runs, so no file is written from unfilled pixels.
        Log::error(std::string("screenshot: cannot read pixels: ") + SDL_GetError());
    } else if (png = encodePng({static_cast<const uint32_t*>(surface->pixels), w, h, surface->pitch, false});
               png.empty()) {
        // Stored as RGB: a screenshot is always opaque, and some back buffers leave alpha undefined.
        Log::error("screenshot: cannot encode " + path + " as PNG");
        ok = false;
    } else if (std::string problem =
                   writeOutputFile(path, {reinterpret_cast<const char*>(png.data()), png.size()});
               !problem.empty()) {
        Log::error("screenshot: " + problem);
        ok = false;
    } else {
        Log::info("screenshot: saved " + path);
    }
    // Only the temporary copy is freed; `drawnInto` belongs to the caller, whose renderer still
    // draws into it.
    if (!inPlace) SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
