// The game's window and its SDL renderer: landscape, resizable and high-DPI aware; under SDL's offscreen
// driver the same object serves headless runs and tests.
#pragma once

#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

/// A rectangle in screen coordinates.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

/// Where the first window goes on a display of `display` whose `usable` part is free of taskbars and docks:
/// landscape, with the display's own aspect when the display is landscape (kept between 4:3 and 2.4:1, the
/// span of phones and tablets held sideways) and 16:9 when it stands upright, as large as fits in 90 % of the
/// usable part (the rest leaves room for the title bar and borders), centred in it. A display of no size
/// gives 1280×720 at the origin.
ScreenRect fitFirstWindow(const ScreenRect& display, const ScreenRect& usable);

struct RenderWindowDef {
    /// Window caption.
    std::string title = "Slowshot";
    /// Window size in screen coordinates (on a high-DPI display the pixel size is larger).
    int width = 1280, height = 720;
    /// Size and place the window by `fitFirstWindow` on the first display instead of `width` × `height`.
    bool fitDisplay = false;
    /// SDL's software renderer instead of the default accelerated one.
    bool software = false;
    /// Created hidden (tests, benchmarks).
    bool hidden = false;
    /// The user may resize the window (the canvas and camera follow).
    bool resizable = true;
    /// No window at all: SDL's software renderer draws into a picture in memory of `width` × `height`
    /// pixels. Headless runs use it, so that no video driver or OpenGL library is loaded.
    bool inMemory = false;
};

class RenderWindow {
  public:
    RenderWindow() = default;
    ~RenderWindow();
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    /// Initialises SDL's video (when needed), opens the window and its renderer. False, with a log line,
    /// when either cannot be made; the object is then closed.
    bool open(const RenderWindowDef& def);
    /// Destroys the renderer and the window. Textures made on the renderer must be released first.
    void close();
    bool isOpen() const { return renderer_ != nullptr; }

    /// The window; null for a picture in memory.
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    /// The picture in memory drawn into (ARGB8888), or null for a window.
    SDL_Surface* surface() const { return surface_; }
    /// Drawable size in pixels (larger than the window size on a high-DPI display).
    void outputSize(int& width, int& height) const;
    /// Name of the renderer in use, e.g. "opengl" or "software".
    std::string rendererName() const;
    /// Resizes the window (screen coordinates); the drawable follows.
    void resize(int width, int height);

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool ownsVideo_ = false;
};

}  // namespace engine
