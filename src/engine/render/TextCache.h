// Text as textures: opens DejaVu Sans at the pixel sizes asked for, renders each (text, size, weight)
// once with SDL2_ttf, and keeps the texture while it is drawn; textures unused for a while are freed.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

enum class TextAlign { LEFT, CENTER, RIGHT };

class TextCache {
  public:
    /// A label texture: white text on transparent, tinted when drawn. Width and height in pixels.
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };

    /// Frames a texture may go undrawn before it is freed: a label that blinks or a dialog reopened within
    /// a few seconds keeps its texture.
    static constexpr long long kKeepFrames = 300;
    /// Largest font size opened, in pixels; larger requests are drawn at this size and scaled.
    static constexpr int kMaxPixelSize = 256;

    /// Renders onto `renderer` (null: measures only). Fonts are looked up in `fontFolders` in order, then in
    /// the system's DejaVu folder.
    explicit TextCache(SDL_Renderer* renderer, std::vector<std::string> fontFolders = {});
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The texture of `text` at `pixelSize` (lines broken at '\n', aligned by `align`); an entry without a
    /// texture for empty text, without a renderer, or when the font is missing (logged once).
    const Entry& get(const std::string& text, int pixelSize, bool bold, TextAlign align = TextAlign::LEFT);
    /// Width and height in pixels that `text` takes at `pixelSize`.
    void measure(const std::string& text, int pixelSize, bool bold, int& width, int& height);
    /// Frees textures not used in the last `kKeepFrames` frames; call once per frame with the frame count.
    void endFrame(long long frame);
    /// Number of cached textures.
    size_t size() const { return entries_.size(); }
    /// Frees every texture (before the renderer goes).
    void clear();

  private:
    TTF_Font* font(int pixelSize, bool bold);
    struct Cached {
        Entry entry;
        long long lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    std::vector<std::string> folders_;
    bool ownsTtf_ = false;
    bool missingLogged_ = false;
    long long frame_ = 0;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, bool, int>, Cached> entries_;
    Entry none_;
};

}  // namespace engine
