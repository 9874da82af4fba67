/*
 * Opens either a window with a renderer or a software renderer over a surface in memory, and takes
 * both down again. `open` starts by closing what was open, and its failure paths leave the object
 * closed, so `isOpen` needs to look only at the renderer. The size of a first window comes from
 * `fitFirstWindow`, which is plain arithmetic on rectangles and makes no SDL calls. Video is shut
 * down by `close` only if this object started it.
 */
#include "engine/render/RenderWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Phones and tablets held sideways span 4:3 to about 2.4:1; outside that the game's canvas wastes the window.
constexpr double kNarrowestAspect = 4.0 / 3.0, kWidestAspect = 2.4;
// What a display standing upright gets: the game's own shape.
constexpr double kUprightAspect = 16.0 / 9.0;
// Share of the usable area the window takes; the rest is room for its title bar and borders, which SDL only
// reports once the window exists.
constexpr double kUsableShare = 0.9;
}  // namespace

// An upright 1080×1920 display, all of it usable, leaves room for 972×1728. At 16:9 the width is
// the limit, so the window is 972×546 at (54, 687).
ScreenRect fitFirstWindow(const ScreenRect& display, const ScreenRect& usable) {
    if (display.width <= 0 || display.height <= 0) return {0, 0, 1280, 720};
    // An empty usable part falls back to the whole display.
    ScreenRect area = usable.width > 0 && usable.height > 0 ? usable : display;
    double aspect = display.width > display.height
                        ? std::clamp(static_cast<double>(display.width) / display.height, kNarrowestAspect,
                                     kWidestAspect)
                        : kUprightAspect;
    double roomW = area.width * kUsableShare, roomH = area.height * kUsableShare;
    // Takes the full width unless its height would not fit, in which case the height sets the
    // width.
    double w = std::min(roomW, roomH * aspect);
    ScreenRect r;
    // Rounding down keeps the window inside its room, and the minimum of 1 stops a tiny area from
    // giving a zero size.
    r.width = std::max(1, static_cast<int>(std::floor(w)));
    r.height = std::max(1, static_cast<int>(std::floor(w / aspect)));
    // The area's own origin is added because a taskbar at the left or top, or the display's
    // position, can shift it from 0.
    r.x = area.x + (area.width - r.width) / 2;
    r.y = area.y + (area.height - r.height) / 2;
    return r;
}

RenderWindow::~RenderWindow() { close(); }

bool RenderWindow::open(const RenderWindowDef& def) {
    // Makes reopening possible without leaking the earlier window, renderer or surface.
    close();
    if (def.inMemory) {
        // This branch returns before any video start-up, so it needs no display.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, def.width, def.height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!renderer_) {
            Log::error(std::string("window: cannot draw into memory: ") + SDL_GetError());
            close();
            return false;
        }
        // SDL's default draw mode overwrites; with blending, translucent fills mix with what lies
        // below.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return true;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::error(std::string("window: cannot start video: ") + SDL_GetError());
            return false;
        }
        // Remembered so that `close` does not stop video that other code had already started.
        ownsVideo_ = true;
    }
    // Phones rotate; the game is played sideways only.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    Uint32 flags = Uint32{SDL_WINDOW_ALLOW_HIGHDPI} | (def.resizable ? Uint32{SDL_WINDOW_RESIZABLE} : 0u) |
                   (def.hidden ? Uint32{SDL_WINDOW_HIDDEN} : Uint32{SDL_WINDOW_SHOWN});
    // These values stand when `fitDisplay` is off or the display size cannot be read.
    ScreenRect place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                     def.width, def.height};
    if (def.fitDisplay) {
        SDL_Rect d{}, u{};
        if (SDL_GetDisplayBounds(0, &d) != 0) {
            Log::warning(std::string("window: no display size (") + SDL_GetError() + "), opening " +
                         std::to_string(def.width) + "x" + std::to_string(def.height));
        } else {
            if (SDL_GetDisplayUsableBounds(0, &u) != 0) u = d;
            place = fitFirstWindow({d.x, d.y, d.w, d.h}, {u.x, u.y, u.w, u.h});
            Log::info("window: " + std::to_string(place.width) + "x" + std::to_string(place.height) + " at " +
                      std::to_string(place.x) + "," + std::to_string(place.y) + " on a " + std::to_string(d.w) +
                      "x" + std::to_string(d.h) + " display (usable " + std::to_string(u.w) + "x" +
                      std::to_string(u.h) + ")");
        }
    }
    window_ = SDL_CreateWindow(def.title.c_str(), place.x, place.y, place.width, place.height, flags);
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
            // A machine without usable acceleration still gets a picture; the open fails only if
            // this attempt fails too.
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
    // The renderer goes first because it draws into the window or surface destroyed after it.
    // Clearing the pointers and the flag lets `close` run repeatedly, as `open` and the destructor
    // rely on.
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
    // A closed object reports 0×0.
    width = height = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &width, &height);
}

std::string RenderWindow::rendererName() const {
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
    return info.name;
}

void RenderWindow::resize(int width, int height) {
    // A picture in memory keeps the size it was opened with.
    if (window_) SDL_SetWindowSize(window_, width, height);
}

}  // namespace engine
