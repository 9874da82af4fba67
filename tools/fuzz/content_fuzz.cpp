// A seeded mutation fuzzer over every kind of content file. Each case copies one shipped file (or two),
// mutates it — extreme and non-finite numbers, wrong types, deep nesting, self-including templates,
// truncation, flipped bytes — writes it into a private copy of the content root, and runs the content
// validator and the game's own loading path on it in this process. A case passes when neither crashes, none
// takes longer than the watchdog allows, and content the checks accept is content the game loads.
//
//     fuzz_content [--cases N] [--seed S] [--first I] [--jobs J] [--full-every K] [--timeout SECONDS]
//                  [--content DIR] [--generated DIR] [--verbose]
//
// Case I of seed S is the same case whatever --jobs and --first say, so `--first I --cases 1` repeats one.
// Each case checks the mutated file with the validator's own check for its kind and loads it the way the
// game does; one case in K (default 10) also runs the whole validator over the whole content. The
// watchdog (--timeout, default 5 s) times each of those two runs.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SLOWSHOT_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SLOWSHOT_FUZZ_ASAN 1
#endif
#endif
#ifdef SLOWSHOT_FUZZ_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/LoadContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesSystem.h"
#include "engine/skeleton/SkeletonData.h"
#include "game/tools/ContentValidator.h"
#include "game/tools/ToolEngine.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// ------------------------------------------------------------ what a case is

enum class Kind { Scene, Template, SoundManager, Skeleton, Sprites, Physics, Ads, Mixer };
constexpr Kind kKinds[] = {Kind::Scene,   Kind::Template, Kind::SoundManager, Kind::Skeleton,
                           Kind::Sprites, Kind::Physics,  Kind::Ads,          Kind::Mixer};

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Scene:
            return "scene";
        case Kind::Template:
            return "template";
        case Kind::SoundManager:
            return "sound manager";
        case Kind::Skeleton:
            return "skeleton";
        case Kind::Sprites:
            return "sprites";
        case Kind::Physics:
            return "physics";
        case Kind::Ads:
            return "ads";
        case Kind::Mixer:
            return "mixer";
    }
    return "?";
}

/// A shipped file the fuzzer mutates: its path in the content root, its text and every JSON pointer in it.
struct Target {
    Kind kind;
    std::string rel;
    std::string text;
    Json json;
    std::vector<std::string> pointers;        // every value
    std::vector<std::string> numbers;         // number values
    std::vector<std::string> objects;         // object values
    std::vector<std::string> entityPointers;  // objects that are entities (templates and the scene)
};

/// Every JSON pointer below `root`, walked with a stack of its own.
void collectPointers(Target& t) {
    std::vector<std::pair<const Json*, std::string>> todo{{&t.json, ""}};
    while (!todo.empty()) {
        auto [j, p] = todo.back();
        todo.pop_back();
        t.pointers.push_back(p);
        if (j->is_number()) t.numbers.push_back(p);
        if (j->is_object()) {
            t.objects.push_back(p);
            if (j->contains("name") && (j->contains("components") || j->contains("children") || p.empty() ||
                                        j->contains("position")))
                t.entityPointers.push_back(p);
            for (auto it = j->begin(); it != j->end(); ++it) {
                todo.push_back({&*it, p + "/" + engine::jsonPointerKey(it.key())});
            }
        } else if (j->is_array()) {
            for (size_t i = 0; i < j->size(); ++i) todo.push_back({&(*j)[i], p + "/" + std::to_string(i)});
        }
    }
}

/// The mutated files of a case (path in the content root -> text) and what was done.
struct Mutation {
    std::map<std::string, std::string> files;
    std::string what;
};

class Random {
  public:
    explicit Random(uint64_t seed) : engine_(seed) {}
    /// 0 .. n-1.
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(engine_() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[below(v.size())];
    }
    uint64_t bits() { return engine_(); }

  private:
    std::mt19937_64 engine_;
};

uint64_t mix(uint64_t x) {
    // splitmix64: neighbouring case numbers get unrelated seeds.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

std::string nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
    std::string out;
    out.reserve((open.size() + close.size()) * size_t(depth) + inner.size());
    for (int i = 0; i < depth; ++i) out += open;
    out += inner;
    for (int i = 0; i < depth; ++i) out += close;
    return out;
}

/// Raw JSON text put in place of a value: extremes, non-finite spellings, wrong types, deep nesting.
std::string hostileValue(Random& r, const Target& t) {
    static const std::vector<std::string> literals = {"1e308",
                                                      "-1e308",
                                                      "1.7976931348623157e308",
                                                      "1e400",
                                                      "-1e400",
                                                      "1e39",
                                                      "-1e39",
                                                      "1e20",
                                                      "-1e20",
                                                      "3.5e38",
                                                      "1e-45",
                                                      "1e-400",
                                                      "0",
                                                      "-0",
                                                      "0.0",
                                                      "-1",
                                                      "2147483647",
                                                      "2147483648",
                                                      "-2147483649",
                                                      "4294967296",
                                                      "4294967304",
                                                      "9223372036854775807",
                                                      "9223372036854775808",
                                                      "-9223372036854775809",
                                                      "18446744073709551615",
                                                      "18446744073709551616",
                                                      "123456789012345678901234567890",
                                                      "NaN",
                                                      "Infinity",
                                                      "-Infinity",
                                                      "nan",
                                                      "\"NaN\"",
                                                      "\"Infinity\"",
                                                      "\"-Infinity\"",
                                                      "\"1e400\"",
                                                      "\"\"",
                                                      "\"#zzzzzz\"",
                                                      "\"../../../../etc/passwd\"",
                                                      "\"/etc/passwd\"",
                                                      "\"templates/world1/Start\"",
                                                      "\"scenes/MainGame\"",
                                                      "\"skeletons/enemy\"",
                                                      "\"SoundManager/GameMixer/Nope\"",
                                                      "null",
                                                      "true",
                                                      "false",
                                                      "[]",
                                                      "{}",
                                                      "[1, 2, 3]",
                                                      "[1e308, -1e308]",
                                                      "[1e20, 1e20, 1e20]",
                                                      "[0, 0]",
                                                      "{\"type\": \"Nope\"}",
                                                      "\"\\u0000\"",
                                                      "\"\\ud800\""};
    switch (r.below(7)) {
        case 0:
            return nested("[", "1", "]", int(200 + r.below(100)));
        case 1:
            return nested("[", "1", "]", r.chance(50) ? 5000 : 100000);
        case 2:
            return nested("{\"a\": ", "1", "}", int(250 + r.below(2000)));
        case 3:
            return "\"" + std::string(r.chance(50) ? 70000 : 1000000, 'x') + "\"";
        case 4: {
            // Another value of the same file: a plausible value of the wrong kind.
            const std::string& p = r.pick(t.pointers);
            std::string text = t.json.at(Json::json_pointer(p)).dump();
            return text.size() < 200000 ? text : "null";
        }
        default:
            return r.pick(literals);
    }
}

/// `json` as text with the value at `pointer` replaced by raw `text`.
std::string withRaw(Json json, const std::string& pointer, const std::string& text) {
    static const std::string mark = "\x01FUZZ\x01";
    if (pointer.empty()) return text;
    json[Json::json_pointer(pointer)] = mark;
    std::string out = json.dump(1);
    std::string quoted = Json(mark).dump();
    if (size_t at = out.find(quoted); at != std::string::npos) out.replace(at, quoted.size(), text);
    return out;
}

/// The template path (without ".json") of a template file, or "" for other files.
std::string templatePath(const Target& t) {
    if (t.kind != Kind::Template && t.kind != Kind::SoundManager) return "";
    return t.rel.substr(0, t.rel.size() - 5);
}

Mutation mutate(Random& r, const Target& t, const std::vector<const Target*>& templates) {
    Mutation m;
    auto one = [&](std::string text, std::string what) {
        m.files[t.rel] = std::move(text);
        m.what = std::move(what);
    };
    const std::string& text = t.text;
    const bool entities = !t.entityPointers.empty();
    switch (r.below(entities ? 12 : 9)) {
        case 0:
        case 1: {  // a number replaced by a hostile value
            const std::string& p = t.numbers.empty() ? r.pick(t.pointers) : r.pick(t.numbers);
            std::string v = hostileValue(r, t);
            one(withRaw(t.json, p, v), "number " + p + " := " + v.substr(0, 40));
            break;
        }
        case 2: {  // any value replaced by a hostile value
            const std::string& p = r.pick(t.pointers);
            std::string v = hostileValue(r, t);
            one(withRaw(t.json, p, v), "value " + p + " := " + v.substr(0, 40));
            break;
        }
        case 3: {  // a key removed, renamed or added
            Json j = t.json;
            const std::string& p = r.pick(t.objects);
            Json& o = j.at(Json::json_pointer(p));
            std::string what;
            if (!o.empty() && r.chance(60)) {
                auto it = o.begin();
                std::advance(it, static_cast<long>(r.below(o.size())));
                std::string key = it.key();
                Json value = *it;
                o.erase(key);
                if (r.chance(50)) {
                    o[key + "x"] = value;
                    what = "key " + p + "/" + key + " renamed";
                } else {
                    what = "key " + p + "/" + key + " removed";
                }
            } else {
                o["fuzz"] = 1;
                what = "key fuzz added at " + p;
            }
            one(j.dump(1), what);
            break;
        }
        case 4: {  // truncated
            size_t at = r.below(text.size() + 1);
            one(text.substr(0, at), "truncated at byte " + std::to_string(at));
            break;
        }
        case 5: {  // bytes flipped
            std::string s = text;
            size_t n = 1 + r.below(8);
            for (size_t i = 0; i < n && !s.empty(); ++i)
                s[r.below(s.size())] ^= static_cast<char>(1 + r.below(255));
            one(s, std::to_string(n) + " bytes flipped");
            break;
        }
        case 6: {  // random bytes inserted, a range deleted or repeated
            std::string s = text;
            size_t at = r.below(s.size() + 1), len = 1 + r.below(64);
            std::string what;
            if (r.chance(40)) {
                std::string junk;
                for (size_t i = 0; i < len; ++i) junk += static_cast<char>(r.below(256));
                s.insert(at, junk);
                what = "bytes inserted at " + std::to_string(at);
            } else if (r.chance(50)) {
                s.erase(at, len);
                what = "bytes deleted at " + std::to_string(at);
            } else {
                s.insert(at, s.substr(at, len));
                what = "bytes repeated at " + std::to_string(at);
            }
            one(s, what);
            break;
        }
        case 7: {  // the whole file replaced
            static const std::vector<std::string> wholes = {
                "", " ", "null", "[]", "{}", "\xef\xbb\xbf{}", "1e400", "{\"entities\": 5}", "\"text\""};
            if (r.chance(30)) {
                std::string s;
                for (size_t i = 0, n = r.below(4096); i < n; ++i) s += static_cast<char>(r.below(256));
                one(s, "random bytes");
            } else {
                const std::string& w = r.pick(wholes);
                one(w, "whole file := " + w);
            }
            break;
        }
        case 8: {  // an array blown up, or a value wrapped deep
            const std::string& p = r.pick(t.pointers);
            const Json& v = t.json.at(Json::json_pointer(p));
            if (v.is_array() && !v.empty() && r.chance(60)) {
                std::string element = v[0].dump();
                if (element.size() > 2000) element = "1";
                std::string big = "[";
                for (int i = 0; i < 3000; ++i) big += (i ? "," : "") + element;
                big += "]";
                one(withRaw(t.json, p, big), "array " + p + " x3000");
            } else {
                int depth = r.chance(50) ? 300 : 100000;
                one(withRaw(t.json, p, nested("[", v.dump().size() < 2000 ? v.dump() : "1", "]", depth)),
                    "value " + p + " in " + std::to_string(depth) + " arrays");
            }
            break;
        }
        case 9: {  // an entity places a template: itself, another file, or a file that is no template
            Json j = t.json;
            const std::string& p = r.pick(t.entityPointers);
            std::string self = templatePath(t);
            std::string path = !self.empty() && r.chance(50) ? self
                               : r.chance(20)                ? std::string("skeletons/enemy")
                                                             : templatePath(*r.pick(templates));
            Json& e = j.at(Json::json_pointer(p));
            if (!e["children"].is_array()) e["children"] = Json::array();
            e["children"].push_back({{"name", "Fuzz"}, {"template", path}});
            one(j.dump(1), "entity " + p + " places template " + path);
            // Two templates placing each other.
            if (path != self && !self.empty() && r.chance(60)) {
                for (const Target* other : templates)
                    if (templatePath(*other) == path && !other->entityPointers.empty()) {
                        Json o = other->json;
                        Json& oe = o.at(Json::json_pointer(other->entityPointers.front()));
                        if (!oe["children"].is_array()) oe["children"] = Json::array();
                        oe["children"].push_back({{"name", "Back"}, {"template", self}});
                        m.files[other->rel] = o.dump(1);
                        m.what += " and back";
                    }
            }
            break;
        }
        case 10: {  // entities nested deep under one entity
            Json j = t.json;
            const std::string& p = r.pick(t.entityPointers);
            static const int depths[] = {63, 64, 65, 127, 300, 20000};
            int depth = depths[r.below(6)];
            std::string chain =
                nested("{\"name\": \"N\", \"children\": [", "{\"name\": \"Leaf\"}", "]}", depth);
            std::string out = withRaw(j, p + "/children", "[" + chain + "]");
            one(out, "entity " + p + " nests " + std::to_string(depth) + " deep");
            break;
        }
        default: {  // a component's type swapped for another class's, or a field of the wrong class
            Json j = t.json;
            const std::string& p = r.pick(t.entityPointers);
            Json& e = j.at(Json::json_pointer(p));
            static const std::vector<std::string> types = {"BoxCollider",
                                                           "CircleCollider",
                                                           "PolygonCollider",
                                                           "EdgeCollider",
                                                           "RigidBody",
                                                           "SpriteRenderer",
                                                           "SkeletonAnimation",
                                                           "Node",
                                                           "NodeContainer",
                                                           "GameController",
                                                           "PlayerController",
                                                           "Enemy1",
                                                           "Boss",
                                                           "GasBox",
                                                           "MetalBall",
                                                           "ArrowGun",
                                                           "AudioSource",
                                                           "Button",
                                                           "Nope"};
            std::string type = r.pick(types);
            if (e.contains("components") && e["components"].is_array() && !e["components"].empty() &&
                r.chance(60)) {
                Json& c = e["components"][r.below(e["components"].size())];
                if (c.is_object()) c["type"] = type;
            } else {
                if (!e["components"].is_array()) e["components"] = Json::array();
                e["components"].push_back({{"type", type}});
            }
            one(j.dump(1), "entity " + p + " gets a " + type);
            break;
        }
    }
    return m;
}

// ------------------------------------------------------------ running a case

struct Figures {
    long cases = 0, refused = 0, accepted = 0, fullRuns = 0, failures = 0;
    /// The longest single run (a case's check and load, or a whole validation), seconds, and which it was.
    double slowest = 0;
    char slowestRun[160] = "";
    void took(double seconds, const std::string& run) {
        if (seconds <= slowest) return;
        slowest = seconds;
        std::snprintf(slowestRun, sizeof slowestRun, "%s", run.c_str());
    }
};

/// What the current case is, for the watchdog and for a crash report (kept in a plain buffer so that a
/// signal handler may write it).
char gCurrent[512] = "no case yet\n";
std::atomic<int64_t> gCaseStartNs{0};

void setCurrent(const std::string& text) {
    std::snprintf(gCurrent, sizeof gCurrent, "%s\n", text.c_str());
    gCaseStartNs = Clock::now().time_since_epoch().count();
}

void reportCurrent() {
    const char head[] = "fuzz_content: died during ";
    ssize_t ignored = write(2, head, sizeof head - 1);
    ignored = write(2, gCurrent, std::strlen(gCurrent));
    (void)ignored;
}

#ifndef SLOWSHOT_FUZZ_ASAN
void onFatalSignal(int sig) {
    reportCurrent();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#endif

class Runner {
  public:
    Runner(std::string root, std::string generated, std::vector<Target> targets, int fullEvery, bool verbose)
        : root_(std::move(root)),
          generated_(std::move(generated)),
          targets_(std::move(targets)),
          fullEvery_(fullEvery),
          verbose_(verbose) {
        for (const Target& t : targets_)
            if (t.kind == Kind::Template) templates_.push_back(&t);
    }

    /// Runs case `index` of `seed`; false when it found a fault (already printed).
    bool run(uint64_t seed, long index, Figures& figures) {
        Random r(mix(seed * 0x100000001b3ull + static_cast<uint64_t>(index)));
        Kind kind = kKinds[r.below(std::size(kKinds))];
        std::vector<const Target*> ofKind;
        for (const Target& t : targets_)
            if (t.kind == kind) ofKind.push_back(&t);
        const Target& target = *r.pick(ofKind);
        Mutation m = mutate(r, target, templates_);
        const std::string name =
            "case " + std::to_string(index) + " (" + kindName(kind) + " " + target.rel + ": " + m.what + ")";
        setCurrent(name);
        if (verbose_) std::printf("%s\n", name.c_str());

        for (const auto& [rel, text] : m.files) writeFile(rel, text);
        bool ok = true;
        auto began = Clock::now();
        auto [accepted, loaded] = checkAndLoad(target);
        figures.took(std::chrono::duration<double>(Clock::now() - began).count(), name);
        // A file its own check accepts may still break another (a renamed mixer group, a missing layer):
        // then the whole validator must say so.
        // Chosen by the case's own random numbers rather than its index, so the whole validations spread
        // evenly over the workers whatever their count.
        const bool whole =
            fullEvery_ > 0 && mix(static_cast<uint64_t>(index) ^ seed) % uint64_t(fullEvery_) == 0;
        if (whole || (accepted && !loaded)) {
            ++figures.fullRuns;
            setCurrent(name + ", whole validation");
            began = Clock::now();
            auto problems = game::ContentValidator::validate({root_, generated_});
            figures.took(std::chrono::duration<double>(Clock::now() - began).count(),
                         name + ", whole validation");
            for (const auto& p : problems)
                if (p.message.rfind("the check stopped early", 0) == 0) {
                    std::printf("FAULT %s: the validator stopped early: %s\n", name.c_str(),
                                p.text().c_str());
                    ok = false;
                }
            if (problems.empty() && !loaded) {
                std::printf("FAULT %s: the validator says content OK but the game does not load it\n",
                            name.c_str());
                ok = false;
            }
        }
        for (const auto& [rel, text] : m.files)
            for (const Target& t : targets_)
                if (t.rel == rel) writeFile(rel, t.text);

        ++figures.cases;
        ++(accepted ? figures.accepted : figures.refused);
        if (!ok) ++figures.failures;
        return ok;
    }

  private:
    void writeFile(const std::string& rel, const std::string& text) {
        std::ofstream out(fs::path(root_) / rel, std::ios::binary | std::ios::trunc);
        out << text;
    }

    /// An engine set up as the game sets up its own: content roots, every type, physics from the content's
    /// settings, skeletons, silent audio, the ad network from ads.json, and a render system (the sprite
    /// recipes are painted only when they are what the case mutated).
    struct GameEngine {
        std::unique_ptr<engine::Engine> engine;
        std::unique_ptr<engine::AdSdk> ads;
        GameEngine(const std::string& root, const std::string& generated, bool paintSprites)
            : engine(std::make_unique<engine::Engine>(1)) {
            game::setUpGameEngine(*engine, {root, generated}, engine::AudioOutput::Silent);
            ads = std::make_unique<engine::AdSdk>(engine::AdSdk::loadSettings(root + "/ads.json").settings);
            engine::Services::use(ads.get());
            engine->addSystem<engine::ServicesSystem>();
            auto& render = engine->addSystem<engine::RenderSystem>(nullptr);
            if (paintSprites) render.loadAtlas(root + "/sprites.json");
        }
        ~GameEngine() {
            engine.reset();
            engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        }
        GameEngine(const GameEngine&) = delete;
        GameEngine& operator=(const GameEngine&) = delete;
    };

    static void steps(engine::Engine& eng, int frames) {
        for (int i = 0; i < frames; ++i) eng.step(1 / 60.0);
    }

    /// Checks the mutated file with the validator's check for its kind, then loads it as the game does.
    /// Returns whether the check accepted it and whether the game loaded it.
    std::pair<bool, bool> checkAndLoad(const Target& t) {
        std::string text;
        {
            std::ifstream in(fs::path(root_) / t.rel, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            text = s.str();
        }
        GameEngine g(root_, generated_, t.kind == Kind::Sprites);
        engine::Engine& eng = *g.engine;
        bool accepted = true;
        bool loaded = true;
        auto refuseIf = [&](bool problem) { accepted = accepted && !problem; };
        switch (t.kind) {
            case Kind::Scene: {
                refuseIf(!engine::loadSceneFile(eng, "MainGame").empty());
                for (engine::Entity* e : std::vector<engine::Entity*>(eng.roots())) eng.destroy(e);
                loaded = eng.loadSceneNow("MainGame");
                steps(eng, 5);
                break;
            }
            case Kind::Template:
            case Kind::SoundManager: {
                const std::string path = templatePath(t);
                refuseIf(!engine::checkTemplate(eng, path).empty());
                loaded = eng.instantiate(eng.resources().load<engine::Template>(path), {0, 0, 0}) != nullptr;
                steps(eng, 5);
                break;
            }
            case Kind::Skeleton: {
                std::vector<engine::ContentError> errors;
                engine::SkeletonData::parse(text, t.rel, errors);
                refuseIf(!errors.empty());
                // The player's skeletons come with the scene, the others with the enemies that use them.
                loaded = eng.loadSceneNow("MainGame");
                for (const char* path : {"templates/enemies/Enemy", "templates/enemies/Boss"})
                    loaded =
                        eng.instantiate(eng.resources().load<engine::Template>(path), {0, 0, 0}) && loaded;
                steps(eng, 5);
                break;
            }
            case Kind::Sprites: {
                refuseIf(!eng.findSystem<engine::RenderSystem>()->atlas().errors().empty());
                loaded = eng.loadSceneNow("MainGame");
                steps(eng, 3);
                break;
            }
            case Kind::Physics: {
                std::vector<engine::ContentError> errors;
                engine::PhysicsSettings::parse(text, t.rel, errors);
                refuseIf(!errors.empty());
                // Bodies falling and resting under the settings read: a segment with its colliders, an enemy.
                loaded = eng.loadSceneNow("MainGame");
                for (const char* path : {"templates/world1/Start", "templates/enemies/Enemy"})
                    loaded =
                        eng.instantiate(eng.resources().load<engine::Template>(path), {0, 0, 0}) && loaded;
                steps(eng, 30);
                break;
            }
            case Kind::Ads: {
                refuseIf(!engine::AdSdk::parseSettings(text, t.rel).error.empty());
                g.ads->init(g.ads->settings().applicationKey);
                loaded = eng.loadSceneNow("MainGame");
                for (int i = 0; i < 4; ++i) {
                    g.ads->showRewardedVideo();
                    g.ads->advance(1000.0f);
                    g.ads->deliverEvents();
                }
                steps(eng, 5);
                break;
            }
            case Kind::Mixer: {
                std::vector<std::string> errors;
                engine::AudioMixer::fromJson(text, t.rel, errors);
                refuseIf(!errors.empty());
                loaded = eng.instantiate(eng.resources().load<engine::Template>("SoundManager/SoundManager"),
                                         {0, 0, 0}) != nullptr;
                steps(eng, 5);
                break;
            }
        }
        return {accepted, loaded};
    }

    std::string root_, generated_;
    std::vector<Target> targets_;
    std::vector<const Target*> templates_;
    int fullEvery_;
    bool verbose_;
};

// ------------------------------------------------------------ set-up and the command line

std::vector<Target> findTargets(const std::string& content) {
    std::vector<Target> out;
    auto add = [&](Kind kind, const fs::path& full) {
        Target t;
        t.kind = kind;
        t.rel = fs::relative(full, content).generic_string();
        std::ifstream in(full, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        t.text = s.str();
        t.json = Json::parse(t.text);
        collectPointers(t);
        out.push_back(std::move(t));
    };
    auto under = [&](const std::string& folder, Kind kind) {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(fs::path(content) / folder))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) add(kind, f);
    };
    add(Kind::Scene, fs::path(content) / "scenes/MainGame.json");
    // The parts the scene includes are read with it, so a mutated part is checked and loaded as the scene.
    under("scenes/MainGame", Kind::Scene);
    under("templates", Kind::Template);
    under("ui", Kind::Template);
    add(Kind::SoundManager, fs::path(content) / "SoundManager/SoundManager.json");
    under("skeletons", Kind::Skeleton);
    add(Kind::Sprites, fs::path(content) / "sprites.json");
    add(Kind::Physics, fs::path(content) / "physics.json");
    add(Kind::Ads, fs::path(content) / "ads.json");
    add(Kind::Mixer, fs::path(content) / "SoundManager/GameMixer.mixer.json");
    return out;
}

#ifdef SLOWSHOT_FUZZ_ASAN
// An unoptimised build under AddressSanitizer and UndefinedBehaviorSanitizer runs the same work about ten
// times slower (a case that paints every sprite takes 3 s there, 0.3 s in the release build); the watchdog
// allows for that, so that its limit means the same amount of work in both builds.
constexpr double kSanitizerSlowdown = 10;
#else
constexpr double kSanitizerSlowdown = 1;
#endif

struct Options {
    long cases = 1000;
    uint64_t seed = 1;
    long first = 0;
    int jobs = 1;
    int fullEvery = 10;
    double timeout = 5;
    std::string content = SLOWSHOT_CONTENT_DIR;
    std::string generated = SLOWSHOT_GENERATED_CONTENT_DIR;
    bool verbose = false;
};

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](auto& out) {
            if (i + 1 >= argc) return false;
            std::istringstream in(argv[++i]);
            in >> out;
            return !in.fail() && in.eof();
        };
        bool good = true;
        if (a == "--cases")
            good = next(o.cases) && o.cases >= 0;
        else if (a == "--seed")
            good = next(o.seed);
        else if (a == "--first")
            good = next(o.first) && o.first >= 0;
        else if (a == "--jobs")
            good = next(o.jobs) && o.jobs >= 1 && o.jobs <= 64;
        else if (a == "--full-every")
            good = next(o.fullEvery) && o.fullEvery >= 0;
        else if (a == "--timeout")
            good = next(o.timeout) && o.timeout > 0;
        else if (a == "--content")
            good = next(o.content);
        else if (a == "--generated")
            good = next(o.generated);
        else if (a == "--verbose")
            o.verbose = true;
        else
            good = false;
        if (!good) {
            std::fprintf(stderr,
                         "usage: fuzz_content [--cases N] [--seed S] [--first I] [--jobs J] [--full-every K] "
                         "[--timeout SECONDS] [--content DIR] [--generated DIR] [--verbose]\n");
            return false;
        }
    }
    return true;
}

/// Runs every `jobs`-th case from `first + worker`; the figures go to `out`.
int runWorker(const Options& o, const std::vector<Target>& targets, int worker, Figures& figures) {
    support::TempDir temp("fuzz-content");
    const std::string root = temp / "content";
    fs::copy(o.content, root, fs::copy_options::recursive);
    Runner runner(root, o.generated, targets, o.fullEvery, o.verbose);

    // The watchdog: a case running longer than the timeout is a hang.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        const auto limit = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(o.timeout * kSanitizerSlowdown));
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int64_t started = gCaseStartNs;
            if (started != 0 && Clock::now().time_since_epoch().count() - started > limit.count()) {
                const char head[] = "fuzz_content: HANG (over the time limit) in ";
                ssize_t ignored = write(2, head, sizeof head - 1);
                ignored = write(2, gCurrent, std::strlen(gCurrent));
                (void)ignored;
                std::fflush(stdout);
                _exit(3);
            }
        }
    });
    bool ok = true;
    for (long i = o.first + worker; i < o.first + o.cases; i += o.jobs)
        ok = runner.run(o.seed, i, figures) && ok;
    gCaseStartNs = 0;
    done = true;
    watchdog.join();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) return 2;
    // The engine's log would print thousands of expected error lines; they reach the terminal only with
    // --verbose.
    if (!o.verbose)
        engine::Log::setStderrLevel(
            static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
#ifdef SLOWSHOT_FUZZ_ASAN
    // The sanitizers report faults themselves; they say which case it was before they end the process.
    __sanitizer_set_death_callback(reportCurrent);
#else
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, onFatalSignal);
#endif
    std::vector<Target> targets = findTargets(o.content);
    const auto started = Clock::now();

    Figures total;
    int failedWorkers = 0;
    if (o.jobs == 1) {
        failedWorkers = runWorker(o, targets, 0, total) != 0;
    } else {
        // Workers are processes: the engine keeps process-wide state (type registry, layers, services).
        std::vector<std::pair<pid_t, int>> workers;  // pid, read end of its figures pipe
        std::fflush(stdout);
        for (int w = 0; w < o.jobs; ++w) {
            int fds[2];
            if (pipe(fds) != 0) return 1;
            pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                Figures f;
                int code = runWorker(o, targets, w, f);
                std::fflush(stdout);
                ssize_t ignored = write(fds[1], &f, sizeof f);
                (void)ignored;
                _exit(code);
            }
            close(fds[1]);
            workers.push_back({pid, fds[0]});
        }
        for (auto [pid, fd] : workers) {
            Figures f;
            bool got = read(fd, &f, sizeof f) == static_cast<ssize_t>(sizeof f);
            close(fd);
            int status = 0;
            waitpid(pid, &status, 0);
            if (got) {
                total.cases += f.cases;
                total.refused += f.refused;
                total.accepted += f.accepted;
                total.fullRuns += f.fullRuns;
                total.failures += f.failures;
                if (f.slowest > total.slowest) total.took(f.slowest, f.slowestRun);
            }
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failedWorkers;
            if (WIFSIGNALED(status))
                std::printf("worker %d ended by signal %d\n", int(pid), WTERMSIG(status));
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf(
        "fuzz_content: seed %llu, cases %ld..%ld: %ld run (%ld refused by their check, %ld accepted), "
        "%ld full validations, %ld faults, %d failed workers, %.1f s\n",
        static_cast<unsigned long long>(o.seed), o.first, o.first + o.cases - 1, total.cases, total.refused,
        total.accepted, total.fullRuns, total.failures, failedWorkers, seconds);
    std::printf(
        "fuzz_content: watchdog %.0f s per run (%.0f s x %.0f for this build); slowest run %.2f s: %s\n",
        o.timeout * kSanitizerSlowdown, o.timeout, kSanitizerSlowdown, total.slowest, total.slowestRun);
    return total.failures == 0 && failedWorkers == 0 && total.cases == o.cases ? 0 : 1;
}
