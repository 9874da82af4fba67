#include "engine/render/RenderWindow.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

RenderWindow::~RenderWindow() { close(); }

bool RenderWindow::open(const RenderWindowDef& def) {
    close();
    if (def.inMemory) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, def.width, def.height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!renderer_) {
            Log::error(std::string("window: cannot draw into memory: ") + SDL_GetError());
            close();
            return false;
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return true;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::error(std::string("window: cannot start video: ") + SDL_GetError());
            return false;
        }
        ownsVideo_ = true;
    }
    // Phones rotate; the game is played sideways only.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    Uint32 flags = Uint32{SDL_WINDOW_ALLOW_HIGHDPI} | (def.resizable ? Uint32{SDL_WINDOW_RESIZABLE} : 0u) |
                   (def.hidden ? Uint32{SDL_WINDOW_HIDDEN} : Uint32{SDL_WINDOW_SHOWN});
    window_ = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, def.width,
                               def.height, flags);
    if (!window_) {
        Log::error(std::string("window: cannot open: ") + SDL_GetError());
        close();
        return false;
    }
    if (def.software) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    } else {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) {
            Log::warning(std::string("window: no accelerated renderer (") + SDL_GetError() +
                         "), using software");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!renderer_) {
        Log::error(std::string("window: cannot create a renderer: ") + SDL_GetError());
        close();
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    Log::info("window: renderer " + rendererName());
    return true;
}

void RenderWindow::close() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    window_ = nullptr;
    surface_ = nullptr;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}

void RenderWindow::outputSize(int& width, int& height) const {
    width = height = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &width, &height);
}

std::string RenderWindow::rendererName() const {
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
    return info.name;
}

void RenderWindow::resize(int width, int height) {
    if (window_) SDL_SetWindowSize(window_, width, height);
}

}  // namespace engine
