// Bakes the sprite atlas at build time: paints every recipe of a sprites.json with the game's own painter and
// writes the packed pages and the sprite table as one file, which the game then loads in one read instead of
// painting at every start.
//   atlasbake RECIPES OUT
#include <cstdio>
#include <string>

#include "engine/render/SpriteAtlas.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: atlasbake RECIPES OUT\n");
        return 2;
    }
    const std::string recipes = argv[1], out = argv[2];
    std::FILE* in = std::fopen(recipes.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "atlasbake: cannot read %s\n", recipes.c_str());
        return 1;
    }
    std::string text;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);

    engine::SpriteAtlas atlas;
    if (!atlas.loadText(text, recipes)) return 1;  // every problem is already logged
    const std::string baked = atlas.bake(text);
    // Written beside the target and renamed over it, so that a failed run never leaves half a file.
    const std::string partial = out + ".partial";
    std::FILE* f = std::fopen(partial.c_str(), "wb");
    bool ok = f && std::fwrite(baked.data(), 1, baked.size(), f) == baked.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(partial.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "atlasbake: cannot write %s\n", out.c_str());
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
