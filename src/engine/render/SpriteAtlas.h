// The procedural sprite atlas: reads the recipes of content/sprites.json, paints every sprite with the
// vector painter, packs them onto pages and hands out sprites by name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Sprite.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SpriteAtlas {
  public:
    /// Side of a page in pixels; every renderer we target takes textures of this size.
    static constexpr int kPageSize = 2048;
    /// Name of the built-in opaque white sprite that solid shapes and lines are drawn with.
    static constexpr std::string_view kWhite = "white";
    /// Name of the built-in white disc with a soft rim that large circles are drawn with: one quad instead of
    /// a fan of slivers, which a software rasterizer fills box by box.
    static constexpr std::string_view kDisc = "disc";
    /// Radius of the built-in disc in pixels.
    static constexpr int kDiscRadius = 64;
    /// True for the names of the built-in sprites, which no recipe may take.
    static bool isBuiltIn(std::string_view name) { return name == kWhite || name == kDisc; }

    SpriteAtlas();
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    /// Reads the recipe file at `path` (read through SDL) and paints and packs every sprite, or takes the
    /// pictures from the file `baked` (of `bake`) when it was baked from these very recipes. On malformed
    /// recipes nothing of the file is kept, every problem is listed in `errors()` with the file, the JSON
    /// pointer and what was expected, and false is returned. With a `renderer` the pages end up as its
    /// textures with no copy of their pixels kept (as after `upload` and `dropPixels`): baked pages go from
    /// the file to the textures a band of rows at a time, never whole in memory.
    bool loadFile(const std::string& path, const std::string& baked = "", SDL_Renderer* renderer = nullptr);
    /// Same as `loadFile` for recipe text; `source` names it in error messages.
    bool loadText(std::string_view text, const std::string& source);
    /// The atlas as one block of bytes (the sprite table, then every page's pixels) for `loadBaked`, stamped
    /// with `recipeText`, the recipes it was painted from.
    std::string bake(std::string_view recipeText) const;
    /// Takes the sprites and pages of `baked` (from `bake`) instead of painting them: one read and a copy.
    /// False, keeping the atlas as it was, when the block is malformed or was baked from other recipes than
    /// `recipeText`; the caller then paints (`loadText`).
    bool loadBaked(std::string_view baked, std::string_view recipeText);
    /// Problems found by the last load.
    const std::vector<std::string>& errors() const { return errors_; }

    /// The sprite of that name, or null.
    const Sprite* find(std::string_view name) const;
    /// The built-in white sprite (always present).
    const Sprite& white() const;
    /// The built-in disc (always present).
    const Sprite& disc() const;
    /// Every sprite name, sorted, the built-in ones included.
    std::vector<std::string> names() const;
    int pageCount() const { return static_cast<int>(pages_.size()); }
    /// CPU copy of a page (straight alpha).
    const Image& page(int index) const { return pages_.at(static_cast<size_t>(index)); }
    /// The pixels of one sprite, cut out of its page.
    Image spriteImage(const Sprite& sprite) const;

    /// Creates (or re-creates) one texture per page on `renderer`, with linear filtering and alpha blending.
    /// False with a log line when the renderer refuses.
    bool upload(SDL_Renderer* renderer);
    /// Texture of a page after `upload`, or null.
    SDL_Texture* texture(int page) const;
    /// Opaque sprites also get a texture of their own in `format` (an SDL pixel format: that of the picture
    /// in memory a software renderer draws into), made by the next `upload` or load onto a renderer: drawn
    /// unblended, such a sprite is then stretched straight into the picture instead of through a copy the
    /// size of the screen converted pixel by pixel. 0, the default: none.
    void setOpaqueFormat(uint32_t format) { opaqueFormat_ = format; }
    /// An opaque sprite's texture of its own: the part of its page around it, from the top-left corner of a
    /// texture whose sides are powers of two.
    struct OpaqueTexture {
        SDL_Texture* texture = nullptr;
        /// Where the part starts on the page, and its size, pixels.
        int x = 0, y = 0, used[2] = {0, 0};
        /// The texture's size, pixels.
        int width = 0, height = 0;
        /// The page's size, pixels.
        int pageWidth = 0, pageHeight = 0;
    };
    /// The texture of its own of opaque sprite `sprite` (see setOpaqueFormat), or null.
    const OpaqueTexture* opaqueTexture(const Sprite& sprite) const;
    /// Destroys the page textures; call before the renderer that made them is destroyed.
    void releaseTextures();
    /// Frees the CPU copy of the pages once they are uploaded (or when nothing draws): the sprites stay, but
    /// `page`, `spriteImage` and `bake` have nothing left to read and `upload` keeps the textures it made.
    void dropPixels();

  private:
    void pack(std::vector<std::pair<Sprite, Image>>& painted);
    /// `loadBaked` from the file `baked` straight into textures of `renderer`; false, keeping the atlas as it
    /// was, when the file is missing, malformed or baked from other recipes, or the renderer refuses.
    bool streamBaked(const std::string& baked, std::string_view recipeText, SDL_Renderer* renderer);
    /// The opaque sprites' own textures (see setOpaqueFormat) from page `page`, of which `rows` rows from
    /// row `y` are given (straight RGBA, `pitch` bytes a row); made once the last of their rows is given.
    struct OpaqueCopy;
    void copyOpaque(std::vector<OpaqueCopy>& copies, const uint8_t* pixels, int pitch, int y, int rows,
                    SDL_Renderer* renderer, std::map<std::string, OpaqueTexture, std::less<>>& into);
    std::vector<OpaqueCopy> opaqueCopies(int page, int pageWidth, int pageHeight,
                                         const std::map<std::string, Sprite, std::less<>>& sprites) const;

    std::map<std::string, Sprite, std::less<>> sprites_;
    std::vector<Image> pages_;
    std::vector<SDL_Texture*> textures_;
    uint32_t opaqueFormat_ = 0;
    std::map<std::string, OpaqueTexture, std::less<>> opaqueTextures_;
    std::vector<std::string> errors_;
    bool pixelsDropped_ = false;
};

}  // namespace engine
