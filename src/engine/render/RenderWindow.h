// The game's window and its SDL renderer: landscape, resizable and high-DPI aware; under SDL's offscreen
// driver the same object serves headless runs and tests.
#pragma once

#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

struct RenderWindowDef {
    /// Window caption.
    std::string title = "Slowshot";
    /// Window size in screen coordinates (on a high-DPI display the pixel size is larger).
    int width = 1280, height = 720;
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
