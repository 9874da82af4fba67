/*
 * Builds the texture pages that sprites are drawn from, either by painting JSON recipes or by
 * reading a baked copy of the result. loadFile tries the baked file first, accepted only when its
 * stored hash matches the recipe text, and otherwise runs loadText, which paints on several
 * threads, and pack, which lays the pictures out on pages. With a renderer the pages end up as SDL
 * textures and their pixels are given up; without one they stay in memory for bake and
 * spriteImage. A load that fails while reading or painting leaves the earlier sprites in place.
 */
#include "engine/render/SpriteAtlas.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/Log.h"
#include "engine/render/VectorShape.h"

namespace engine {

namespace {

using nlohmann::json;

// Border around every sprite on a page, so that linear filtering never reads a neighbour.
constexpr int kPadding = 2;

// Goes through SDL so that paths inside an Android package open as well. False only when the file
// cannot be opened: an empty file, or one whose size SDL cannot tell, gives true and an empty
// string, and a short read keeps just the bytes that came.
bool readFileThroughSdl(const std::string& path, std::string& out) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    Sint64 size = SDL_RWsize(rw);
    out.clear();
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        size_t got = SDL_RWread(rw, out.data(), 1, out.size());
        out.resize(got);
    }
    SDL_RWclose(rw);
    return true;
}

// Walks one recipe file and collects every problem instead of stopping at the first.
class RecipeReader {
  public:
    RecipeReader(std::string source, std::vector<std::string>& errors)
        : source_(std::move(source)), errors_(errors) {}
    /// A reader with `base`'s source and palette that reports into `errors` (one per painting thread).
    RecipeReader(const RecipeReader& base, std::vector<std::string>& errors)
        : source_(base.source_), errors_(errors), palette_(base.palette_) {}

    // Adds one line such as "sky.json: /sprites/sun/size: missing"; the pointer is the path of the
    // value inside the JSON, shown as / for the root.
    void fail(const std::string& pointer, const std::string& what) {
        errors_.push_back(source_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + what);
    }

    bool number(const json& j, const std::string& ptr, float& out) {
        if (!j.is_number()) {
            fail(ptr, "expected a number");
            return false;
        }
        out = j.get<float>();
        return true;
    }

    // A missing key counts as success and leaves out at the default the caller put there; only a
    // value of the wrong type is an error.
    bool optNumber(const json& obj, const char* key, const std::string& ptr, float& out) {
        auto it = obj.find(key);
        return it == obj.end() || number(*it, ptr + "/" + key, out);
    }

    bool numbers(const json& j, const std::string& ptr, size_t n, float* out) {
        if (!j.is_array() || j.size() != n) {
            fail(ptr, "expected an array of " + std::to_string(n) + " numbers");
            return false;
        }
        bool ok = true;
        // number() has to stand before && ok: the other way round, checking would stop at the
        // first bad element and later ones would go unreported. The same order is needed wherever
        // the reader adds to ok.
        for (size_t i = 0; i < n; ++i) ok = number(j[i], ptr + "/" + std::to_string(i), out[i]) && ok;
        return ok;
    }

    bool point(const json& j, const std::string& ptr, Vec2& out) {
        float v[2] = {0, 0};
        if (!numbers(j, ptr, 2, v)) return false;
        out = {v[0], v[1]};
        return true;
    }

    bool color(const json& j, const std::string& ptr, Color& out) {
        if (!j.is_string()) {
            fail(ptr, "expected a colour (\"#rrggbb\", \"#rrggbbaa\" or a palette name)");
            return false;
        }
        std::string s = j.get<std::string>();
        // The palette is asked first, so a name defined there wins over reading the same text as
        // hex.
        if (auto it = palette_.find(s); it != palette_.end()) {
            out = it->second;
            return true;
        }
        if (parseHex(s, out)) return true;
        fail(ptr, "unknown colour \"" + s + "\" (expected \"#rrggbb\", \"#rrggbbaa\" or a palette name)");
        return false;
    }

    // Reads six or eight hex digits after #, in either case; out is written only on success.
    // "#ff8000" gives 0xff8000, and "#ff800080" splits into 0xff8000 and an alpha of 128 / 255,
    // about 0.5.
    static bool parseHex(const std::string& s, Color& out) {
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        uint32_t v = 0;
        for (size_t i = 1; i < s.size(); ++i) {
            char c = s[i];
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
            if (d < 0) return false;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        if (s.size() == 7) {
            out = Color::rgb(v);
        } else {
            out = Color::rgb(v >> 8, static_cast<float>(v & 0xff) / 255.0f);
        }
        return true;
    }

    // Has to run before any colour is looked up and before the painting readers are made, since
    // those copy the palette as it is then. Values go through parseHex alone, so an entry cannot
    // refer to another entry; a bad one is reported and left out.
    void readPalette(const json& root) {
        auto it = root.find("palette");
        if (it == root.end()) return;
        if (!it->is_object()) {
            fail("/palette", "expected an object of name → colour");
            return;
        }
        for (auto& [name, value] : it->items()) {
            Color c;
            if (value.is_string() && parseHex(value.get<std::string>(), c)) {
                palette_[name] = c;
            } else {
                fail("/palette/" + name, "expected \"#rrggbb\" or \"#rrggbbaa\"");
            }
        }
    }

    // Fills s from one recipe layer and returns whether all that was read is valid. It gives up
    // early only when the layer is no object or its shape is missing or unknown, because the keys
    // to read depend on the shape; after that each bad key is reported and reading goes on.
    bool layer(const json& j, const std::string& ptr, VectorShape& s) {
        if (!j.is_object()) {
            fail(ptr, "expected a layer object");
            return false;
        }
        auto shapeIt = j.find("shape");
        if (shapeIt == j.end() || !shapeIt->is_string()) {
            fail(ptr + "/shape", "expected one of rect, circle, ellipse, ring, polygon, path, star");
            return false;
        }
        static const std::map<std::string, VectorShape::Kind> kinds = {
            {"rect", VectorShape::Kind::Rect},       {"circle", VectorShape::Kind::Circle},
            {"ellipse", VectorShape::Kind::Ellipse}, {"ring", VectorShape::Kind::Ring},
            {"polygon", VectorShape::Kind::Polygon}, {"path", VectorShape::Kind::Path},
            {"star", VectorShape::Kind::Star}};
        auto kind = kinds.find(shapeIt->get<std::string>());
        if (kind == kinds.end()) {
            fail(ptr + "/shape", "unknown shape \"" + shapeIt->get<std::string>() +
                                     "\" (expected rect, circle, ellipse, ring, polygon, path or star)");
            return false;
        }
        s.kind = kind->second;
        bool ok = true;
        auto need = [&](const char* key) -> const json* {
            auto it = j.find(key);
            if (it == j.end()) {
                fail(ptr + "/" + key, "missing");
                ok = false;
                return nullptr;
            }
            return &*it;
        };
        switch (s.kind) {
            case VectorShape::Kind::Rect:
                if (auto* r = need("rect")) ok = numbers(*r, ptr + "/rect", 4, s.rect) && ok;
                ok = optNumber(j, "radius", ptr, s.radius) && ok;
                break;
            case VectorShape::Kind::Circle:
                if (auto* c = need("center")) ok = point(*c, ptr + "/center", s.center) && ok;
                if (auto* r = need("radius")) ok = number(*r, ptr + "/radius", s.radius) && ok;
                break;
            case VectorShape::Kind::Ellipse:
                if (auto* c = need("center")) ok = point(*c, ptr + "/center", s.center) && ok;
                if (auto* r = need("radii")) ok = point(*r, ptr + "/radii", s.radii) && ok;
                ok = optNumber(j, "rotation", ptr, s.rotation) && ok;
                break;
            case VectorShape::Kind::Ring:
                if (auto* c = need("center")) ok = point(*c, ptr + "/center", s.center) && ok;
                if (auto* r = need("radius")) ok = number(*r, ptr + "/radius", s.radius) && ok;
                if (auto* w = need("width")) ok = number(*w, ptr + "/width", s.width) && ok;
                ok = optNumber(j, "startAngle", ptr, s.startAngle) && ok;
                ok = optNumber(j, "endAngle", ptr, s.endAngle) && ok;
                s.hasFill = true;
                break;
            case VectorShape::Kind::Polygon:
            case VectorShape::Kind::Path:
                if (auto* p = need("points")) {
                    size_t minimum = s.kind == VectorShape::Kind::Polygon ? 3 : 1;
                    if (!p->is_array() || p->size() < minimum) {
                        fail(ptr + "/points",
                             "expected an array of at least " + std::to_string(minimum) + " [x, y] points");
                        ok = false;
                    } else {
                        for (size_t i = 0; i < p->size(); ++i) {
                            Vec2 v;
                            ok = point((*p)[i], ptr + "/points/" + std::to_string(i), v) && ok;
                            s.points.push_back(v);
                        }
                    }
                }
                if (s.kind == VectorShape::Kind::Path) {
                    if (auto* w = need("width")) ok = number(*w, ptr + "/width", s.width) && ok;
                }
                break;
            case VectorShape::Kind::Star: {
                if (auto* c = need("center")) ok = point(*c, ptr + "/center", s.center) && ok;
                if (auto* r = need("radius")) ok = number(*r, ptr + "/radius", s.radius) && ok;
                if (auto* r = need("innerRadius")) ok = number(*r, ptr + "/innerRadius", s.innerRadius) && ok;
                // Read as a float like the other numbers and cut to a whole count after the check:
                // 5.9 gives 5 tips, 1.9 is refused.
                float count = 5;
                ok = optNumber(j, "count", ptr, count) && ok;
                if (count < 2) {
                    fail(ptr + "/count", "expected at least 2 tips");
                    ok = false;
                }
                s.count = static_cast<int>(count);
                ok = optNumber(j, "rotation", ptr, s.rotation) && ok;
                break;
            }
        }
        // fill takes three forms: an array of two colours for a gradient from top to bottom, the
        // word none, or one colour. Since none is tested before color() is called, a palette entry
        // of that name cannot be used as a single fill.
        if (auto it = j.find("fill"); it != j.end()) {
            if (it->is_array()) {
                if (it->size() != 2) {
                    fail(ptr + "/fill", "expected a colour or [top colour, bottom colour]");
                    ok = false;
                } else {
                    ok = color((*it)[0], ptr + "/fill/0", s.fill) && ok;
                    ok = color((*it)[1], ptr + "/fill/1", s.fillBottom) && ok;
                    s.gradient = true;
                }
            } else if (it->is_string() && it->get<std::string>() == "none") {
                s.hasFill = false;
            } else {
                ok = color(*it, ptr + "/fill", s.fill) && ok;
            }
        }
        if (auto it = j.find("stroke"); it != j.end()) {
            ok = color(*it, ptr + "/stroke", s.stroke) && ok;
            // This default applies only when a stroke is given; strokeWidth without stroke is not
            // even read.
            s.strokeWidth = 2;
            ok = optNumber(j, "strokeWidth", ptr, s.strokeWidth) && ok;
        }
        ok = optNumber(j, "opacity", ptr, s.opacity) && ok;
        for (auto [key, flag] : {std::pair{"erase", &s.erase}, std::pair{"invert", &s.invert}}) {
            auto it = j.find(key);
            if (it == j.end()) continue;
            if (!it->is_boolean()) {
                fail(ptr + "/" + key, "expected true or false");
                ok = false;
            } else {
                *flag = it->get<bool>();
            }
        }
        return ok;
    }

    // Reads one recipe into sprite and paints its layers into image in array order. On false the
    // caller must drop both, since they may be half filled.
    bool sprite(const std::string& name, const json& j, Sprite& sprite, Image& image) {
        std::string ptr = "/sprites/" + name;
        if (!j.is_object()) {
            fail(ptr, "expected a sprite object with size and layers");
            return false;
        }
        bool ok = true;
        float size[2] = {0, 0};
        auto sizeIt = j.find("size");
        if (sizeIt == j.end()) {
            fail(ptr + "/size", "missing");
            ok = false;
        } else if (numbers(*sizeIt, ptr + "/size", 2, size)) {
            // The padding on both sides has to fit on the page too, so the largest side is the
            // page size less 4 pixels.
            if (size[0] < 1 || size[1] < 1 || size[0] > SpriteAtlas::kPageSize - 2 * kPadding ||
                size[1] > SpriteAtlas::kPageSize - 2 * kPadding) {
                fail(ptr + "/size", "expected a width and height from 1 to " +
                                        std::to_string(SpriteAtlas::kPageSize - 2 * kPadding) + " pixels");
                ok = false;
            }
        } else {
            ok = false;
        }
        sprite.name = name;
        sprite.width = static_cast<int>(size[0]);
        sprite.height = static_cast<int>(size[1]);
        if (auto it = j.find("pivot"); it != j.end()) ok = point(*it, ptr + "/pivot", sprite.pivot) && ok;
        if (auto it = j.find("slice"); it != j.end()) {
            if (it->is_number()) {
                float v = it->get<float>();
                std::fill(sprite.slice, sprite.slice + 4, v);
            } else {
                ok = numbers(*it, ptr + "/slice", 4, sprite.slice) && ok;
            }
            // Opposite borders may meet but not overlap: on a sprite 32 wide, 16 and 16 pass, 17
            // and 16 do not.
            if (sprite.slice[0] + sprite.slice[2] > size[0] || sprite.slice[1] + sprite.slice[3] > size[1]) {
                fail(ptr + "/slice", "expected borders that fit inside the sprite's size");
                ok = false;
            }
        }
        auto layersIt = j.find("layers");
        if (layersIt == j.end() || !layersIt->is_array() || layersIt->empty()) {
            fail(ptr + "/layers", "expected a non-empty array of layers");
            return false;
        }
        // Each layer paints over the whole canvas, so the canvas times its layers bounds the time a sprite
        // takes; 4 million pixels is four times the largest shipped sprite, about a second to paint.
        constexpr double kMaxPaintedPixels = 4e6;
        // The product is taken in double so that a long layer list cannot overflow it. At 1024 x
        // 1024, three layers make about 3.1 million and pass, four make about 4.2 million and are
        // refused.
        if (ok && double(size[0]) * double(size[1]) * double(layersIt->size()) > kMaxPaintedPixels) {
            fail(ptr + "/layers",
                 "expected fewer layers: width x height x layers may be at most 4 million pixels, "
                 "found " +
                     std::to_string(layersIt->size()) + " layers");
            ok = false;
        }
        // Every layer is read even when the sprite itself is broken, so that all problems show at once.
        bool paint = ok;
        if (paint) image = Image(sprite.width, sprite.height);
        for (size_t i = 0; i < layersIt->size(); ++i) {
            VectorShape shape;
            if (!layer((*layersIt)[i], ptr + "/layers/" + std::to_string(i), shape)) {
                ok = false;
            } else if (paint) {
                shape.paint(image);
            }
        }
        return ok;
    }

  private:
    std::string source_;
    // Borrowed: the list of loadText itself or of one painting job, so that no two threads append
    // to the same one.
    std::vector<std::string>& errors_;
    std::map<std::string, Color> palette_;
};

// A baked atlas starts with this and the recipes' hash; the version changes with the layout below.
constexpr char kBakedMagic[8] = {'S', 'S', 'A', 'T', 'L', 'S', '0', '1'};

// Ties a baked file to the exact recipe text: even a changed space gives another hash in practice,
// and the atlas is then painted again.
uint64_t recipeHash(std::string_view text) {
    uint64_t h = 14695981039346656037ull;  // 64-bit FNV-1a
    for (char c : text) {
        // char may be signed, and without the cast bytes from 0x80 up would be sign-extended and
        // give another hash on such platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Appends values as raw bytes, in the machine's own byte order and without gaps. BakedReader must
// read the same types in the same order.
class BakedWriter {
  public:
    template <class T>
    void put(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.append(b, sizeof(T));
    }
    std::string out;
};

// Reads back what BakedWriter wrote, from a text it does not own. A read that would pass the end
// returns false and moves nothing, so callers can stop at the first false.
class BakedReader {
  public:
    explicit BakedReader(std::string_view in) : in_(in) {}
    template <class T>
    bool get(T& v) {
        if (in_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&v, in_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool bytes(size_t n, std::string_view& out) {
        // Written as a difference because at_ never passes the size, whereas at_ + n could wrap
        // for a huge n.
        if (in_.size() - at_ < n) return false;
        out = in_.substr(at_, n);
        at_ += n;
        return true;
    }
    /// Bytes read so far.
    size_t offset() const { return at_; }

  private:
    std::string_view in_;
    size_t at_ = 0;
};

}  // namespace

SpriteAtlas::SpriteAtlas() {
    // Packing an empty list still places the two built-in sprites, so white() and disc() work
    // before anything is loaded.
    std::vector<std::pair<Sprite, Image>> none;
    pack(none);
}

// Has to happen while the renderer still exists: SDL destroys a renderer's textures along with it,
// and destroying them again would touch freed memory.
SpriteAtlas::~SpriteAtlas() { releaseTextures(); }

// Loads from baked when it fits, otherwise from the recipes. The recipe text is read in both
// cases, since its hash decides whether baked is current. With a renderer, true means that the
// textures are ready; without one, that the pages are in memory.
bool SpriteAtlas::loadFile(const std::string& path, const std::string& baked, SDL_Renderer* renderer) {
    std::string text;
    if (!readFileThroughSdl(path, text)) {
        errors_ = {path + ": cannot be read (" + SDL_GetError() + ")"};
        Log::error(errors_.front());
        return false;
    }
    if (!baked.empty()) {
        if (renderer) {
            if (streamBaked(baked, text, renderer)) return true;
        } else if (std::string pictures; readFileThroughSdl(baked, pictures) && loadBaked(pictures, text)) {
            return true;
        }
        Log::info("sprite atlas: " + baked + " is missing or was baked from other recipes; painting");
    }
    if (!loadText(text, path)) return false;
    if (!renderer) return true;
    bool uploaded = upload(renderer);
    if (uploaded) dropPixels();
    return uploaded;
}

// Reads, paints and packs a whole recipe file. One bad sprite fails it all: errors_ then lists the
// problems and the sprites of the previous load stay, because pack runs only without errors.
bool SpriteAtlas::loadText(std::string_view text, const std::string& source) {
    std::vector<std::string> errors;
    // With exceptions switched off, a syntax error comes back as a discarded value.
    json root = json::parse(text, nullptr, false);
    std::vector<std::pair<Sprite, Image>> painted;
    RecipeReader reader(source, errors);
    if (root.is_discarded()) {
        reader.fail("", "not valid JSON");
    } else if (!root.is_object() || !root.contains("sprites") || !root["sprites"].is_object()) {
        reader.fail("/sprites", "expected an object of sprite name → recipe");
    } else {
        reader.readPalette(root);
        struct Job {
            std::string name;
            const json* recipe;
            Sprite sprite;
            Image image;
            bool ok = false;
            std::vector<std::string> errors;
        };
        std::vector<Job> jobs;
        for (const auto& [name, recipe] : root["sprites"].items()) {
            // pack adds its own sprites under these names, and one would replace the other in the
            // map.
            if (isBuiltIn(name)) {
                reader.fail("/sprites/" + name, "this name is reserved for a built-in sprite");
                continue;
            }
            jobs.push_back({name, &recipe, {}, {}, false, {}});
        }
        // Painting is most of the start-up time and every picture is independent: paint on every core, then
        // keep the file's order for the pictures and the errors so the atlas is the same on any machine.
        std::atomic<size_t> next{0};
        auto paint = [&] {
            // next++ hands each index to exactly one worker, so a job is written by a single
            // thread and needs no lock; jobs no longer grows, so the references hold. A worker
            // ends when the index passes the last job.
            for (size_t i; (i = next++) < jobs.size();) {
                Job& job = jobs[i];
                RecipeReader own(reader, job.errors);
                job.ok = own.sprite(job.name, *job.recipe, job.sprite, job.image);
            }
        };
        // hardware_concurrency may answer 0 when it does not know, which the clamp turns into 1.
        // The calling thread paints as well, so eight workers mean seven new threads.
        unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        std::vector<std::thread> threads;
        for (unsigned w = 1; w < workers; ++w) threads.emplace_back(paint);
        paint();
        for (std::thread& t : threads) t.join();
        for (Job& job : jobs) {
            errors.insert(errors.end(), job.errors.begin(), job.errors.end());
            if (job.ok) painted.emplace_back(std::move(job.sprite), std::move(job.image));
        }
    }
    errors_ = std::move(errors);
    if (!errors_.empty()) {
        for (const auto& e : errors_) Log::error(e);
        return false;
    }
    pack(painted);
    return true;
}

// Adds the two built-in sprites to painted, gives each picture a place on a page, then draws the
// pages and fills sprites_ with the final coordinates. Placement is finished for the whole list
// first, because page sizes, and with them texture coordinates, are known only after the last
// picture has its place.
void SpriteAtlas::pack(std::vector<std::pair<Sprite, Image>>& painted) {
    // A small opaque square: drawn with its centre texel only, so solid shapes never blend with the border.
    Sprite white;
    white.name = std::string(kWhite);
    white.width = white.height = 4;
    Image whiteImage(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) whiteImage.setPixel(x, y, {1, 1, 1, 1});
    painted.emplace_back(std::move(white), std::move(whiteImage));
    // A white disc whose rim fades over one pixel of its own size, like the feather of drawn shapes.
    Sprite disc;
    disc.name = std::string(kDisc);
    disc.width = disc.height = 2 * kDiscRadius;
    Image discImage(disc.width, disc.height);
    for (int y = 0; y < disc.height; ++y)
        for (int x = 0; x < disc.width; ++x) {
            float dx = static_cast<float>(x) + 0.5f - kDiscRadius,
                  dy = static_cast<float>(y) + 0.5f - kDiscRadius;
            // Full up to one pixel inside the radius, zero from the radius on: a pixel whose
            // centre lies half a pixel inside gets 0.5.
            float coverage =
                std::clamp(static_cast<float>(kDiscRadius) - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            discImage.setPixel(x, y, {1, 1, 1, coverage});
        }
    painted.emplace_back(std::move(disc), std::move(discImage));

    // Tallest first onto shelves: simple, and the pictures are few enough that the waste does not matter.
    std::vector<size_t> order(painted.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return painted[a].first.height > painted[b].first.height; });
    // The old textures show the old layout, so they go before pages and sprites change; upload has
    // to be called again.
    releaseTextures();
    pages_.clear();
    sprites_.clear();
    pixelsDropped_ = false;
    std::vector<int> pageHeights, pageWidths;
    // cx is the next free column, cy the top of the current shelf and shelf its height. A picture
    // of 100 x 50 takes 104 x 54 with its padding.
    int cx = kPageSize, cy = 0, shelf = 0;
    for (size_t idx : order) {
        Sprite& sprite = painted[idx].first;
        int w = sprite.width + 2 * kPadding, h = sprite.height + 2 * kPadding;
        if (pageHeights.empty() || cx + w > kPageSize) {
            cx = 0;
            cy += shelf;
            shelf = 0;
        }
        // No room below either: a new page starts at its corner. Earlier pages are not tried
        // again.
        if (pageHeights.empty() || cy + h > kPageSize) {
            pageHeights.push_back(0);
            pageWidths.push_back(0);
            cx = cy = shelf = 0;
        }
        sprite.page = static_cast<int>(pageHeights.size()) - 1;
        sprite.x = cx + kPadding;
        sprite.y = cy + kPadding;
        cx += w;
        shelf = std::max(shelf, h);
        pageHeights.back() = std::max(pageHeights.back(), cy + h);
        pageWidths.back() = std::max(pageWidths.back(), cx);
    }
    // Pages are only as tall as their content, in whole rows of 64. A power of two is not needed: the pages
    // are never mipmapped nor repeated by the sampler, and GL ES 2 and WebGL take any size then; rounding up
    // to one doubled the page (and the start's memory) the moment the sprites outgrew 512 rows. Across, a
    // page takes the power of two that holds its shelves (the built-in sprites alone need 256 columns, not
    // 2048): a column then still maps to an exact coordinate, as on a full page.
    for (size_t i = 0; i < pageHeights.size(); ++i) {
        // Content 300 wide and 70 high gives a page of 512 x 128: the width doubles from 64, the
        // height goes up to the next multiple of 64.
        int width = 64;
        while (width < pageWidths[i] && width < kPageSize) width *= 2;
        pages_.emplace_back(width, std::max(64, (pageHeights[i] + 63) / 64 * 64));
    }
    for (auto& [sprite, image] : painted) {
        const std::vector<uint8_t>& px = image.bytes();
        sprite.opaque = true;
        // Every fourth byte is alpha; the loop ends at the first one below 255. The flag lets
        // opaqueCopies give the sprite a texture of its own.
        for (size_t i = 3; i < px.size() && sprite.opaque; i += 4) sprite.opaque = px[i] == 255;
        // Transparent pixels take their covered neighbours' colour (no dark fringes when filtered), and the
        // padding repeats the picture's edge (no fading edge when it is stretched far, like a sky).
        image.bleedEdges(kPadding);
        Image padded(image.width() + 2 * kPadding, image.height() + 2 * kPadding);
        padded.blit(image, kPadding, kPadding);
        padded.extrude(kPadding);
        pages_[static_cast<size_t>(sprite.page)].blit(padded, sprite.x - kPadding, sprite.y - kPadding);
        auto pw = static_cast<float>(pages_[static_cast<size_t>(sprite.page)].width()),
             ph = static_cast<float>(pages_[static_cast<size_t>(sprite.page)].height());
        sprite.u0 = static_cast<float>(sprite.x) / pw;
        sprite.v0 = static_cast<float>(sprite.y) / ph;
        sprite.u1 = static_cast<float>(sprite.x + sprite.width) / pw;
        sprite.v1 = static_cast<float>(sprite.y + sprite.height) / ph;
        if (sprite.name == kWhite) {
            // 2 of 4 pixels is the middle, where four white texels meet, and all corners share it,
            // so pure white is sampled at whatever size it is drawn.
            float cu = (static_cast<float>(sprite.x) + 2.0f) / pw,
                  cv = (static_cast<float>(sprite.y) + 2.0f) / ph;
            sprite.u0 = sprite.u1 = cu;
            sprite.v0 = sprite.v1 = cv;
        }
        sprites_[sprite.name] = sprite;
    }
}

// Writes the layout that readBakedTable, loadBaked and streamBaked expect: magic, recipe hash,
// page sizes, sprite table, then the pixels of the pages in order. The table comes first so that a
// reader knows the sizes before the pixels arrive. It needs the pixels in memory, so it cannot
// follow dropPixels or streamBaked. Change both sides together, and the version in kBakedMagic
// with them.
std::string SpriteAtlas::bake(std::string_view recipeText) const {
    BakedWriter w;
    w.out.append(kBakedMagic, sizeof kBakedMagic);
    w.put(recipeHash(recipeText));
    w.put(static_cast<uint32_t>(pages_.size()));
    for (const Image& page : pages_) {
        w.put(static_cast<int32_t>(page.width()));
        w.put(static_cast<int32_t>(page.height()));
    }
    w.put(static_cast<uint32_t>(sprites_.size()));
    for (const auto& [name, s] : sprites_) {
        w.put(static_cast<uint32_t>(name.size()));
        w.out += name;
        for (int v : {s.page, s.x, s.y, s.width, s.height}) w.put(static_cast<int32_t>(v));
        for (float v :
             {s.u0, s.v0, s.u1, s.v1, s.slice[0], s.slice[1], s.slice[2], s.slice[3], s.pivot.x, s.pivot.y})
            w.put(v);
        w.put(static_cast<uint8_t>(s.opaque));
    }
    for (const Image& page : pages_)
        w.out.append(reinterpret_cast<const char*>(page.bytes().data()), page.bytes().size());
    // A member of a local is not moved by a plain return, so without std::move the whole file
    // would be copied.
    return std::move(w.out);
}

namespace {

// The sprite table at the head of a baked atlas: page sizes and sprites. False when `r` holds no whole,
// well-formed table baked from `recipeText`; on success `r` stands at the first page's pixels.
bool readBakedTable(BakedReader& r, std::string_view recipeText,
                    std::vector<std::pair<int32_t, int32_t>>& sizes,
                    std::map<std::string, Sprite, std::less<>>& sprites) {
    std::string_view magic;
    uint64_t hash = 0;
    uint32_t pageCount = 0, spriteCount = 0;
    // The chain reads in file order and stops at the first failure; the page count is limited
    // before sizes is allocated from it.
    if (!r.bytes(sizeof kBakedMagic, magic) || magic != std::string_view(kBakedMagic, sizeof kBakedMagic) ||
        !r.get(hash) || hash != recipeHash(recipeText) || !r.get(pageCount) || pageCount > 64)
        return false;
    sizes.assign(pageCount, {});
    for (auto& [w, h] : sizes)
        if (!r.get(w) || !r.get(h) || w < 1 || h < 1 || w > SpriteAtlas::kPageSize ||
            h > SpriteAtlas::kPageSize)
            return false;
    if (!r.get(spriteCount)) return false;
    sprites.clear();
    for (uint32_t i = 0; i < spriteCount; ++i) {
        uint32_t length = 0;
        std::string_view name;
        Sprite s;
        int32_t ints[5];
        float floats[10];
        uint8_t opaque = 0;
        if (!r.get(length) || !r.bytes(length, name)) return false;
        for (int32_t& v : ints)
            if (!r.get(v)) return false;
        for (float& v : floats)
            if (!r.get(v)) return false;
        if (!r.get(opaque)) return false;
        s.name = std::string(name);
        s.page = ints[0], s.x = ints[1], s.y = ints[2], s.width = ints[3], s.height = ints[4];
        if (s.page < 0 || s.page >= static_cast<int>(pageCount)) return false;
        auto [pw, ph] = sizes[static_cast<size_t>(s.page)];
        // The sprite's rectangle must lie on its page. The padding around it is not checked, which
        // is why opaqueCopies clamps it.
        if (s.x < 0 || s.y < 0 || s.width < 1 || s.height < 1 || s.x + s.width > pw || s.y + s.height > ph)
            return false;
        s.u0 = floats[0], s.v0 = floats[1], s.u1 = floats[2], s.v1 = floats[3];
        std::copy(floats + 4, floats + 8, s.slice);
        s.pivot = {floats[8], floats[9]};
        s.opaque = opaque != 0;
        sprites[s.name] = std::move(s);
    }
    // white() and disc() use what they find without a test, so a table lacking either is refused.
    return sprites.find(SpriteAtlas::kWhite) != sprites.end() &&
           sprites.find(SpriteAtlas::kDisc) != sprites.end();
}

// A texture the atlas draws from: blended, sampled linearly. Null (SDL says why) when the renderer refuses.
SDL_Texture* drawnTexture(SDL_Renderer* renderer, uint32_t format, int width, int height) {
    SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

// Reads `size` bytes of `rw` into `out`, however SDL splits the reads.
bool readExactly(SDL_RWops* rw, char* out, size_t size) {
    while (size > 0) {
        size_t got = SDL_RWread(rw, out, 1, size);
        if (got == 0) return false;
        out += got;
        size -= got;
    }
    return true;
}

}  // namespace

// One opaque sprite on its way to a texture of its own, collected row by row from the page by
// copyOpaque and dropped when the page is done.
struct SpriteAtlas::OpaqueCopy {
    std::string name;
    /// Where on the page: the sprite with the padding around it.
    int x = 0, y = 0, w = 0, h = 0;
    /// The texture's size: the powers of two that hold it.
    int tw = 0, th = 0, pageWidth = 0, pageHeight = 0;
    /// Rows of `tw` pixels, straight RGBA.
    std::vector<uint8_t> pixels;
};

// Prepares empty copies for the opaque sprites of one page, without the built-in ones; the pixels
// come later through copyOpaque. With no opaqueFormat_ set the list is empty and sprites are drawn
// from their pages.
std::vector<SpriteAtlas::OpaqueCopy> SpriteAtlas::opaqueCopies(
    int page, int pageWidth, int pageHeight,
    const std::map<std::string, Sprite, std::less<>>& sprites) const {
    std::vector<OpaqueCopy> out;
    if (!opaqueFormat_) return out;
    for (const auto& [name, s] : sprites) {
        if (!s.opaque || s.page != page || isBuiltIn(name)) continue;
        OpaqueCopy c;
        c.name = name;
        c.x = std::max(0, s.x - kPadding);
        c.y = std::max(0, s.y - kPadding);
        c.w = std::min(pageWidth, s.x + s.width + kPadding) - c.x;
        c.h = std::min(pageHeight, s.y + s.height + kPadding) - c.y;
        if (c.w < 1 || c.h < 1) continue;
        // A sprite of 100 x 60 becomes 104 x 64 with padding and gets a texture of 128 x 64.
        c.tw = c.th = 1;
        while (c.tw < c.w) c.tw *= 2;
        while (c.th < c.h) c.th *= 2;
        c.pageWidth = pageWidth;
        c.pageHeight = pageHeight;
        c.pixels.resize(static_cast<size_t>(c.tw) * static_cast<size_t>(c.th) * 4);
        out.push_back(std::move(c));
    }
    return out;
}

// Takes rows y to y + rows - 1 of a page and adds what falls inside each copy. The bands must come
// from top to bottom without gaps, since a copy is turned into a texture as soon as its last row
// arrives. A copy at rows 50 to 149 takes 14, 64 and 22 rows from three bands of 64 and is
// finished in the third.
void SpriteAtlas::copyOpaque(std::vector<OpaqueCopy>& copies, const uint8_t* pixels, int pitch, int y,
                             int rows, SDL_Renderer* renderer,
                             std::map<std::string, OpaqueTexture, std::less<>>& into) {
    for (OpaqueCopy& c : copies) {
        int from = std::max(y, c.y), to = std::min(y + rows, c.y + c.h);
        for (int row = from; row < to; ++row)
            std::memcpy(c.pixels.data() + static_cast<size_t>(row - c.y) * static_cast<size_t>(c.tw) * 4,
                        pixels + static_cast<ptrdiff_t>(row - y) * pitch + static_cast<ptrdiff_t>(c.x) * 4,
                        static_cast<size_t>(c.w) * 4);
        if (c.y + c.h <= y || c.y + c.h > y + rows) continue;
        // Its last row is in: the texture is made, in the screen's format.
        std::vector<uint8_t> converted(c.pixels.size());
        // converted has as many bytes as the source, so opaqueFormat_ may take up to four bytes a
        // pixel.
        SDL_Texture* t = drawnTexture(renderer, opaqueFormat_, c.tw, c.th);
        if (t &&
            SDL_ConvertPixels(c.tw, c.th, SDL_PIXELFORMAT_ABGR8888, c.pixels.data(), c.tw * 4, opaqueFormat_,
                              converted.data(), c.tw * 4) == 0 &&
            SDL_UpdateTexture(t, nullptr, converted.data(), c.tw * 4) == 0) {
            // A texture already stored under this name would be lost by the assignment, so it is
            // destroyed first.
            if (auto old = into.find(c.name); old != into.end()) SDL_DestroyTexture(old->second.texture);
            into[c.name] = {t, c.x, c.y, {c.w, c.h}, c.tw, c.th, c.pageWidth, c.pageHeight};
        } else if (t) {
            // The sprite is drawn from its page, as without a texture of its own.
            SDL_DestroyTexture(t);
        }
        c.pixels = {};
    }
}

// Loads a baked atlas straight into textures. New textures and sprites are gathered in locals and
// take the place of the old ones only when every page is in, so a false leaves the atlas as it was
// and loadFile can go on to paint.
bool SpriteAtlas::streamBaked(const std::string& baked, std::string_view recipeText, SDL_Renderer* renderer) {
    SDL_RWops* rw = SDL_RWFromFile(baked.c_str(), "rb");
    if (!rw) return false;
    Sint64 fileSize = SDL_RWsize(rw);
    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::map<std::string, Sprite, std::less<>> sprites;
    // The table is a few kilobytes: a first read of this much holds it whole, and a longer one follows when
    // it does not.
    size_t want = 64 * 1024, tableEnd = 0;
    std::string head;
    // readBakedTable does not tell a table that was cut off from one it refuses, so the head grows
    // from 64 KB to 512 KB and on until the table is read or the whole file has been tried.
    while (fileSize > 0) {
        head.resize(std::min(want, static_cast<size_t>(fileSize)));
        if (SDL_RWseek(rw, 0, RW_SEEK_SET) != 0 || !readExactly(rw, head.data(), head.size())) break;
        BakedReader r(head);
        if (readBakedTable(r, recipeText, sizes, sprites)) {
            tableEnd = r.offset();
            break;
        }
        if (head.size() == static_cast<size_t>(fileSize)) break;
        want *= 8;
    }
    std::vector<SDL_Texture*> textures;
    std::map<std::string, OpaqueTexture, std::less<>> opaqueTextures;
    // tableEnd stays 0 when no table was read. The head may hold pixels too, so the file is set
    // back to where the first page's pixels begin.
    bool ok = tableEnd > 0 && SDL_RWseek(rw, static_cast<Sint64>(tableEnd), RW_SEEK_SET) >= 0;
    // Rows go from the file to the texture a band at a time: the page is never held whole in memory, which
    // halves the start's peak and saves touching megabytes of fresh pages.
    constexpr int kBandRows = 64;
    std::vector<char> band;
    for (size_t i = 0; ok && i < sizes.size(); ++i) {
        auto [w, h] = sizes[i];
        SDL_Texture* t = drawnTexture(renderer, SDL_PIXELFORMAT_ABGR8888, w, h);
        if (!t) {
            Log::error(std::string("sprite atlas: cannot create a page texture: ") + SDL_GetError());
            ok = false;
            break;
        }
        textures.push_back(t);
        band.resize(static_cast<size_t>(w) * 4 * kBandRows);
        std::vector<OpaqueCopy> copies = opaqueCopies(static_cast<int>(i), w, h, sprites);
        for (int y = 0; ok && y < h; y += kBandRows) {
            int rows = std::min(kBandRows, h - y);
            SDL_Rect rect{0, y, w, rows};
            ok = readExactly(rw, band.data(), static_cast<size_t>(w) * 4 * static_cast<size_t>(rows)) &&
                 SDL_UpdateTexture(t, &rect, band.data(), w * 4) == 0;
            if (ok)
                copyOpaque(copies, reinterpret_cast<const uint8_t*>(band.data()), w * 4, y, rows, renderer,
                           opaqueTextures);
        }
    }
    SDL_RWclose(rw);
    if (!ok) {
        for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
        for (auto& [name, t] : opaqueTextures) SDL_DestroyTexture(t.texture);
        return false;
    }
    releaseTextures();
    textures_ = std::move(textures);
    opaqueTextures_ = std::move(opaqueTextures);
    sprites_ = std::move(sprites);
    // The pages stay listed, without pixels, as after `dropPixels`.
    pages_.assign(sizes.size(), Image());
    // Tells upload that there is nothing in memory to send and the textures above are all there
    // is.
    pixelsDropped_ = true;
    errors_.clear();
    return true;
}

// The variant without a renderer: the pages are read into memory, where spriteImage and bake can
// use them. Members are replaced only after the last page was read in full. Textures are released,
// so upload has to follow before drawing.
bool SpriteAtlas::loadBaked(std::string_view baked, std::string_view recipeText) {
    BakedReader r(baked);
    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::map<std::string, Sprite, std::less<>> sprites;
    if (!readBakedTable(r, recipeText, sizes, sprites)) return false;
    std::vector<Image> pages;
    for (auto [w, h] : sizes) {
        std::string_view pixels;
        if (!r.bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, pixels)) return false;
        Image& page = pages.emplace_back(w, h);
        std::memcpy(page.bytes().data(), pixels.data(), pixels.size());
    }
    releaseTextures();
    sprites_ = std::move(sprites);
    pages_ = std::move(pages);
    pixelsDropped_ = false;
    errors_.clear();
    return true;
}

// The pointer leads into sprites_ and lasts until a load replaces the map; null for an unknown
// name.
const Sprite* SpriteAtlas::find(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

const Sprite& SpriteAtlas::white() const { return sprites_.find(kWhite)->second; }

const Sprite& SpriteAtlas::disc() const { return sprites_.find(kDisc)->second; }

std::vector<std::string> SpriteAtlas::names() const {
    std::vector<std::string> out;
    for (const auto& [name, s] : sprites_) out.push_back(name);
    return out;
}

// Cuts the sprite out of its page without the padding. The pages must still have their pixels, so
// this cannot follow dropPixels or streamBaked.
Image SpriteAtlas::spriteImage(const Sprite& sprite) const {
    Image out(sprite.width, sprite.height);
    const Image& src = page(sprite.page);
    for (int y = 0; y < sprite.height; ++y)
        for (int x = 0; x < sprite.width; ++x) out.setPixel(x, y, src.pixel(sprite.x + x, sprite.y + y));
    return out;
}

// Empties the pages but keeps their number. Nothing can be uploaded again after this without a new
// load, so it belongs after upload.
void SpriteAtlas::dropPixels() {
    for (Image& page : pages_) page = Image();
    pixelsDropped_ = true;
}

bool SpriteAtlas::upload(SDL_Renderer* renderer) {
    // With the pixels gone the textures cannot be made again; the answer is whether they are still
    // there.
    if (pixelsDropped_) return !textures_.empty();
    releaseTextures();
    for (const Image& img : pages_) {
        SDL_Texture* t = drawnTexture(renderer, SDL_PIXELFORMAT_ABGR8888, img.width(), img.height());
        if (!t) {
            Log::error(std::string("sprite atlas: cannot create a page texture: ") + SDL_GetError());
            // Pages done so far are taken back, so the atlas has textures for all pages or for
            // none.
            releaseTextures();
            return false;
        }
        SDL_UpdateTexture(t, nullptr, img.bytes().data(), img.width() * 4);
        // textures_ has not yet received this page, so its size is this page's index. The whole
        // page is then handed over as one band.
        std::vector<OpaqueCopy> copies =
            opaqueCopies(static_cast<int>(textures_.size()), img.width(), img.height(), sprites_);
        copyOpaque(copies, img.bytes().data(), img.width() * 4, 0, img.height(), renderer, opaqueTextures_);
        textures_.push_back(t);
    }
    return true;
}

const SpriteAtlas::OpaqueTexture* SpriteAtlas::opaqueTexture(const Sprite& sprite) const {
    auto it = opaqueTextures_.find(sprite.name);
    return it == opaqueTextures_.end() ? nullptr : &it->second;
}

// Null for a page out of range, and for any page before upload or streamBaked has run.
SDL_Texture* SpriteAtlas::texture(int page) const {
    return page >= 0 && page < static_cast<int>(textures_.size()) ? textures_[static_cast<size_t>(page)]
                                                                  : nullptr;
}

void SpriteAtlas::releaseTextures() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    textures_.clear();
    for (auto& [name, t] : opaqueTextures_) SDL_DestroyTexture(t.texture);
    opaqueTextures_.clear();
}

}  // namespace engine
