#include "engine/render/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Log.h"

namespace engine {

bool saveScreenshot(SDL_Renderer* renderer, const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        Log::error(std::string("screenshot: no output to read: ") + SDL_GetError());
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::error(std::string("screenshot: ") + SDL_GetError());
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                                   surface->pitch) == 0;
    if (ok) {
        // Some back buffers leave alpha undefined; a screenshot is always opaque.
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < w; ++x) row[x] |= 0xff000000u;
        }
    }
    if (!ok) {
        Log::error(std::string("screenshot: cannot read pixels: ") + SDL_GetError());
    } else if (IMG_SavePNG(surface, path.c_str()) != 0) {
        Log::error("screenshot: cannot write " + path + ": " + IMG_GetError());
        ok = false;
    } else {
        Log::info("screenshot: saved " + path);
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
