// The clip synthesizer: writes every sound effect, music loop and voice of the game as WAV files under
// the folder given on the command line, so that no recorded audio needs to live in the repository. Clips
// named after the folder ("Music/MainMenu") are the only ones written: the web page synthesizes a few at a
// time, those the first screen needs first.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Effects.h"
#include "Music.h"
#include "Wav.h"

int main(int argc, char** argv) {
    using namespace clipsynth;
    if (argc < 2) {
        std::fprintf(stderr, "usage: clipsynth OUTPUT_DIR [CLIP...]\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::vector<std::string> only(argv + 2, argv + argc);
    auto wanted = [&](const std::string& path) {
        return only.empty() || std::find(only.begin(), only.end(), path) != only.end();
    };
    struct Effect {
        const char* path;
        Mono (*make)();
    };
    static constexpr Effect kEffects[] = {
        {"Sounds/metalClick", metalClick}, {"Sounds/pistol_shoot", pistolShoot},
        {"Sounds/gun_reload", gunReload},  {"Sounds/lazer_shoot", lazerShoot},
        {"Sounds/slow_time", slowTime},    {"Sounds/normal_time", normalTime},
        {"Sounds/spinSound", spinSound},   {"Sounds/reward", reward},
    };
    // Voices: the game requests none; these serve the voice queue's tests. The first line spoken higher
    // stands in for a localized recording in a language folder.
    struct Voice {
        const char* path;
        double pitch, seconds;
    };
    static constexpr Voice kVoices[] = {{"Voices/test_voice", 140.0, 0.9},
                                        {"Voices/test_reply", 180.0, 0.5},
                                        {"Voices/en/test_voice", 210.0, 0.9}};
    struct Track {
        const char* path;
        Stereo (*make)();
    };
    static constexpr Track kTracks[] = {{"Music/MainMenu", mainMenu}, {"Music/Map1Bg", map1Bg}};

    for (const std::string& name : only) {
        bool known = std::any_of(std::begin(kEffects), std::end(kEffects),
                                 [&](const Effect& e) { return name == e.path; }) ||
                     std::any_of(std::begin(kVoices), std::end(kVoices),
                                 [&](const Voice& v) { return name == v.path; }) ||
                     std::any_of(std::begin(kTracks), std::end(kTracks),
                                 [&](const Track& t) { return name == t.path; });
        if (!known) {
            std::fprintf(stderr, "clipsynth: no clip named '%s'\n", name.c_str());
            return 2;
        }
    }
    bool ok = true;
    for (const Effect& e : kEffects) {
        if (!wanted(e.path)) continue;
        Mono m = e.make();
        ok = writeWav(root + "/" + e.path + ".wav", {&m}) && ok;
    }
    for (const Voice& v : kVoices) {
        if (!wanted(v.path)) continue;
        Mono m = voicePhrase(v.pitch, v.seconds);
        ok = writeWav(root + "/" + v.path + ".wav", {&m}) && ok;
    }
    for (const Track& t : kTracks) {
        if (!wanted(t.path)) continue;
        Stereo st = t.make();
        ok = writeWav(root + "/" + t.path + ".wav", {&st.left, &st.right}) && ok;
    }
    return ok ? 0 : 1;
}
