// The clip synthesizer: writes every sound effect, music loop and voice of the game as WAV files under
// the folder given on the command line, so that no recorded audio needs to live in the repository.
#include <cstdio>
#include <string>

#include "Effects.h"
#include "Music.h"
#include "Wav.h"

int main(int argc, char** argv) {
    using namespace clipsynth;
    if (argc != 2) {
        std::fprintf(stderr, "usage: clipsynth OUTPUT_DIR\n");
        return 2;
    }
    const std::string root = argv[1];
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
    bool ok = true;
    for (const Effect& e : kEffects) {
        Mono m = e.make();
        ok = writeWav(root + "/" + e.path + ".wav", {&m}) && ok;
    }
    // Voices: the game requests none; these serve the voice queue's tests.
    Mono voice = voicePhrase(140.0, 0.9);
    ok = writeWav(root + "/Voices/test_voice.wav", {&voice}) && ok;
    Mono reply = voicePhrase(180.0, 0.5);
    ok = writeWav(root + "/Voices/test_reply.wav", {&reply}) && ok;
    // The first line spoken higher stands in for a localized recording in a language folder.
    Mono localized = voicePhrase(210.0, 0.9);
    ok = writeWav(root + "/Voices/en/test_voice.wav", {&localized}) && ok;
    struct Track {
        const char* path;
        Stereo (*make)();
    };
    static constexpr Track kTracks[] = {{"Music/MainMenu", mainMenu}, {"Music/Map1Bg", map1Bg}};
    for (const Track& t : kTracks) {
        Stereo s = t.make();
        ok = writeWav(root + "/" + t.path + ".wav", {&s.left, &s.right}) && ok;
    }
    return ok ? 0 : 1;
}
