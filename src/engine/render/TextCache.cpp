/*
 * Keeps opened fonts by size and weight until destruction, and label textures by text, size,
 * weight and alignment until they go undrawn for too long. A lookup that misses opens the font,
 * renders a surface and uploads it; measuring shares the fonts but makes no texture. The frame
 * number given at the end of a frame is what later lookups stamp on entries, so ageing depends on
 * that call. Textures must be cleared, or the cache destroyed, while the renderer still exists.
 */
#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

TextCache::TextCache(SDL_Renderer* renderer, std::vector<std::string> fontFolders)
    : renderer_(renderer), folders_(std::move(fontFolders)) {
    // Added last, so a font in the caller's folders wins over the system's.
    folders_.push_back("/usr/share/fonts/truetype/dejavu");
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            Log::error(std::string("text: cannot start the font library: ") + TTF_GetError());
            return;
        }
        // Set only when the library was started here, so the destructor leaves it running for
        // whoever else started it.
        ownsTtf_ = true;
    }
}

TextCache::~TextCache() {
    clear();
    // Fonts must be closed before TTF_Quit; failed lookups are stored as null and skipped.
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    if (ownsTtf_) TTF_Quit();
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (TTF_WasInit()) {
        const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
        for (const std::string& folder : folders_) {
            // Read through SDL so that fonts packed with the game load on phones too.
            SDL_RWops* rw = SDL_RWFromFile((folder + "/" + file).c_str(), "rb");
            if (!rw) continue;
            // The 1 hands the stream to SDL_ttf, which closes it with the font or on failure.
            f = TTF_OpenFontRW(rw, 1, pixelSize);
            if (f) break;
        }
    }
    if (!f && !missingLogged_) {
        Log::error(std::string("text: DejaVu Sans not found (") + (bold ? "bold" : "regular") +
                   "); labels stay blank");
        missingLogged_ = true;
    }
    // A null is stored too, so a missing font is not searched for on disk at every call.
    fonts_[key] = f;
    return f;
}

const TextCache::Entry& TextCache::get(const std::string& text, int pixelSize, bool bold, TextAlign align) {
    if (text.empty() || !renderer_) return none_;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto key = std::make_tuple(text, pixelSize, bold, static_cast<int>(align));
    if (auto it = entries_.find(key); it != entries_.end()) {
        // The returned reference stays good while other entries are added, since map nodes do not
        // move, but ends when endFrame or clear removes the entry.
        it->second.lastUsed = frame_;
        return it->second.entry;
    }
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return none_;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (text.find('\n') != std::string::npos) {
        // Alignment is a setting of the shared font, so it is set before each multi-line render.
        TTF_SetFontWrappedAlign(f, align == TextAlign::LEFT     ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == TextAlign::CENTER ? TTF_WRAPPED_ALIGN_CENTER
                                                                : TTF_WRAPPED_ALIGN_RIGHT);
        // A wrap width of 0 breaks lines at newlines only.
        surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0);
    } else {
        surface = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    }
    if (!surface) {
        Log::error("text: cannot render \"" + text + "\": " + TTF_GetError());
        return none_;
    }
    Cached c;
    c.entry.width = surface->w;
    c.entry.height = surface->h;
    c.entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (c.entry.texture) {
        SDL_SetTextureBlendMode(c.entry.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(c.entry.texture, SDL_ScaleModeLinear);
    }
    c.lastUsed = frame_;
    return entries_.emplace(std::move(key), c).first->second.entry;
}

void TextCache::measure(const std::string& text, int pixelSize, bool bold, int& width, int& height) {
    width = height = 0;
    TTF_Font* f = font(pixelSize, bold);
    if (!f || text.empty()) return;
    size_t start = 0;
    int lines = 0;
    // The <= lets a trailing newline count as an empty last line: "a\n" measures as two.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        int w = 0, h = 0;
        TTF_SizeUTF8(f, line.c_str(), &w, &h);
        width = std::max(width, w);
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Three lines with a skip of 20 and a font height of 18 give 58.
    height = lines == 1 ? TTF_FontHeight(f) : TTF_FontLineSkip(f) * (lines - 1) + TTF_FontHeight(f);
}

void TextCache::endFrame(long long frame) {
    frame_ = frame;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // An entry last used in frame 100 survives frame 400 and is freed at 401.
        if (frame - it->second.lastUsed > kKeepFrames) {
            if (it->second.entry.texture) SDL_DestroyTexture(it->second.entry.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextCache::clear() {
    for (auto& [key, c] : entries_)
        if (c.entry.texture) SDL_DestroyTexture(c.entry.texture);
    entries_.clear();
}

}  // namespace engine
