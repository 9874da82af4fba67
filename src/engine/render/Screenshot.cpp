#include "engine/render/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"

namespace engine {

namespace {

// SDL has no growing memory stream; the encoder writes into this one so the file itself is written whole
// (or not at all) by `writeOutputFile`.
struct GrowingBuffer {
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

GrowingBuffer& bufferOf(SDL_RWops* rw) { return *static_cast<GrowingBuffer*>(rw->hidden.unknown.data1); }

Sint64 bufferSize(SDL_RWops* rw) { return static_cast<Sint64>(bufferOf(rw).bytes.size()); }

Sint64 bufferSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    GrowingBuffer& b = bufferOf(rw);
    Sint64 base = whence == RW_SEEK_CUR   ? static_cast<Sint64>(b.at)
                  : whence == RW_SEEK_END ? static_cast<Sint64>(b.bytes.size())
                                          : 0;
    if (base + offset < 0) return SDL_SetError("seek before the start of the buffer");
    b.at = static_cast<size_t>(base + offset);
    return static_cast<Sint64>(b.at);
}

size_t bufferRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
    GrowingBuffer& b = bufferOf(rw);
    if (size == 0 || b.at >= b.bytes.size()) return 0;
    size_t n = std::min(count, (b.bytes.size() - b.at) / size);
    std::memcpy(out, b.bytes.data() + b.at, n * size);
    b.at += n * size;
    return n;
}

size_t bufferWrite(SDL_RWops* rw, const void* in, size_t size, size_t count) {
    GrowingBuffer& b = bufferOf(rw);
    size_t n = size * count;
    if (b.at + n > b.bytes.size()) b.bytes.resize(b.at + n);
    std::memcpy(b.bytes.data() + b.at, in, n);
    b.at += n;
    return count;
}

int bufferClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

/// The surface as PNG bytes; false (with SDL's error) when it cannot be encoded.
bool encodePng(SDL_Surface* surface, std::vector<uint8_t>& png) {
    GrowingBuffer buffer;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->size = bufferSize;
    rw->seek = bufferSeek;
    rw->read = bufferRead;
    rw->write = bufferWrite;
    rw->close = bufferClose;
    rw->hidden.unknown.data1 = &buffer;
    bool ok = IMG_SavePNG_RW(surface, rw, 1) == 0;
    png = std::move(buffer.bytes);
    return ok;
}

}  // namespace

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
    std::vector<uint8_t> png;
    if (!ok) {
        Log::error(std::string("screenshot: cannot read pixels: ") + SDL_GetError());
    } else if (!encodePng(surface, png)) {
        Log::error("screenshot: cannot encode " + path + " as PNG: " + IMG_GetError());
        ok = false;
    } else if (std::string problem =
                   writeOutputFile(path, {reinterpret_cast<const char*>(png.data()), png.size()});
               !problem.empty()) {
        Log::error("screenshot: " + problem);
        ok = false;
    } else {
        Log::info("screenshot: saved " + path);
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
