// sweeptune: chooses the aim sweep of every shooting stretch of the course by playing it in the real game.
//
//   sweeptune --root DIR [--root DIR ...] --out FILE [--jobs N] [--only TEMPLATE ...] [--pace W:A:B ...]
//
// --pace gives world W (1 to 10) its pace: of the sweeps the built-in player wins, those are taken first
// that a person who taps A real seconds after the sight comes onto a target wins and one who takes B loses
// (SweepChoice's Pace); a world without one is chosen for the built-in player alone.
//
// The content is read from the roots in order (the first that holds a file wins), so a folder of freshly
// laid out segments can stand before the committed content. The segments are those the scene controller's
// lists name: every world's end segment, middles and boss arenas. Each stretch's sweep (startDegree,
// endDegree) is chosen as SweepChoice says from plays of the real game, and its actionTime is the stretch's
// length as the game runs it. Segments that are the same file but for their name are played once.
//
// FILE gets {"sweeps": {TEMPLATE: {NODE: {"startDegree", "endDegree", "actionTime"}}}, "warnings": [...]}:
// the level-design problems found (a stretch no sweep wins, one won only with the gun ready early, one lost
// when turned by a degree, an enemy within reach of a neighbour's shoot-back). Exit 0 when FILE is written,
// 1 when the content cannot be played, 2 on a bad command line.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "game/enemies/Enemy1.h"
#include "game/flow/GameController.h"
#include "game/tools/ToolEngine.h"
#include "sweeps/CoursePlay.h"
#include "sweeps/Forked.h"
#include "sweeps/Reach.h"
#include "sweeps/SweepChoice.h"

namespace {

using Json = nlohmann::json;
using sweeps::SegmentShape;

struct Options {
    std::vector<std::string> roots;
    std::string out;
    int jobs = 0;
    std::set<std::string> only;
    std::map<int, sweeps::Pace> paces;  ///< by world index, from 0
};

void usage() {
    std::fprintf(stderr,
                 "usage: sweeptune --root DIR [--root DIR ...] --out FILE [--jobs N] [--only TEMPLATE ...] "
                 "[--pace W:ALLOWED:BEATEN ...]\n");
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        if (a == "--root")
            o.roots.push_back(v);
        else if (a == "--out")
            o.out = v;
        else if (a == "--only")
            o.only.insert(v);
        else if (a == "--pace") {
            int world = 0;
            float allowed = 0, beaten = 0;
            char tail = 0;
            if (std::sscanf(v.c_str(), "%d:%f:%f%c", &world, &allowed, &beaten, &tail) != 3 || world < 1 ||
                world > game::GameController::kWorldListCount || !(allowed >= 0) || !(beaten >= 0) ||
                allowed > 5 || beaten > 5) {
                std::fprintf(stderr,
                             "sweeptune: --pace expects W:ALLOWED:BEATEN (world 1 to %d, seconds 0 to 5), "
                             "got '%s'\n",
                             game::GameController::kWorldListCount, v.c_str());
                return false;
            }
            o.paces[world - 1] = {allowed, beaten};
        } else if (a == "--jobs") {
            try {
                o.jobs = std::stoi(v);
            } catch (const std::exception&) {
                return false;
            }
            if (o.jobs < 1) return false;
        } else
            return false;
    }
    return !o.roots.empty() && !o.out.empty();
}

/// One segment to play, and the world lists it belongs to.
struct Segment {
    std::string path;
    bool bossArena = false;
    /// The pace of its world.
    sweeps::Pace pace;
};

/// The scene controller's lists: per world its segments (start, end, middles) and its boss arenas.
struct Lists {
    std::vector<std::vector<std::string>> worlds, bosses;
};

Lists readLists(const std::vector<std::string>& roots) {
    engine::PreferenceStore prefs;
    engine::Prefs::use(&prefs);
    auto eng = game::makeToolEngine({roots, 1, nullptr});
    // Built but never woken: only the lists are read.
    eng->holdActivation();
    if (!eng->loadSceneNow(std::string(game::GameController::kMainSceneName)))
        throw std::runtime_error("the scene MainGame does not load");
    const game::GameController* gc = game::GameController::of(*eng);
    if (!gc) throw std::runtime_error("the scene MainGame has no scene controller");
    Lists lists;
    auto names = [](const game::GameController::TemplateList& list) {
        std::vector<std::string> out;
        for (const engine::TemplateRef& t : list) out.push_back(t ? t->name() : std::string());
        return out;
    };
    for (int w = 0; w < game::GameController::kWorldListCount; ++w) {
        lists.worlds.push_back(names(gc->segmentTemplatesOf(w)));
        lists.bosses.push_back(names(gc->bossTemplatesOf(w)));
    }
    eng.reset();
    engine::Prefs::use(nullptr);
    return lists;
}

// What never changes how a segment plays here: colours are looks, and its stretches' sweeps are what the
// tool sets.
void dropUnplayed(Json& j) {
    if (j.is_object()) {
        j.erase("color");
        if (j.value("actionType", "") == "START_SHOOT")
            for (const char* key : {"startDegree", "endDegree", "actionTime"}) j.erase(key);
    }
    if (j.is_structured())
        for (Json& v : j) dropUnplayed(v);
}

/// What decides how a segment plays: its file but for its name and what never changes how it plays.
std::string playKey(const std::vector<std::string>& roots, const std::string& path) {
    for (const std::string& root : roots) {
        std::ifstream in(root + "/" + path + ".json", std::ios::binary);
        if (!in) continue;
        Json j = Json::parse(in, nullptr, false);
        if (j.is_object()) j.erase("name");
        dropUnplayed(j);
        return j.dump();
    }
    return path;
}

Json shapeToJson(const SegmentShape& s) {
    auto box = [](const sweeps::Box& b) { return Json::array({b.lo.x, b.lo.y, b.hi.x, b.hi.y}); };
    Json j;
    j["end"] = Json::array({s.endPoint.x, s.endPoint.y});
    j["stretches"] = Json::array();
    for (const auto& st : s.stretches) j["stretches"].push_back(Json::array({st.duration, st.endNode}));
    j["reach"] = Json::array();
    for (const auto& [node, b] : s.reachAtEnds) j["reach"].push_back(Json::array({node, box(b)}));
    j["enemies"] = Json::array();
    for (const auto& [at, b] : s.enemies) j["enemies"].push_back(Json::array({at.x, at.y, box(b)}));
    return j;
}

SegmentShape shapeFromJson(const Json& j) {
    auto box = [](const Json& b) {
        return sweeps::Box{{b[0].get<float>(), b[1].get<float>()}, {b[2].get<float>(), b[3].get<float>()}};
    };
    SegmentShape s;
    s.endPoint = {j["end"][0].get<float>(), j["end"][1].get<float>()};
    for (const Json& st : j["stretches"]) s.stretches.push_back({st[0].get<float>(), st[1].get<int>()});
    for (const Json& r : j["reach"]) s.reachAtEnds.push_back({r[0].get<std::string>(), box(r[1])});
    for (const Json& e : j["enemies"])
        s.enemies.push_back({{e[0].get<float>(), e[1].get<float>()}, box(e[2])});
    return s;
}

// Content rounds to thousandths: the sweep is played with what the file will hold.
double thousandths(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

/// The tuning of one segment: its stretches' sweeps by START_SHOOT node name, its shape and what went wrong.
struct Tuned {
    Json sweeps = Json::object();
    SegmentShape shape;
    bool shaped = false;
    std::vector<std::string> warnings;
};

Json tunedToJson(const Tuned& t) {
    return {
        {"sweeps", t.sweeps}, {"shape", t.shaped ? shapeToJson(t.shape) : Json()}, {"warnings", t.warnings}};
}

Tuned tunedFromJson(const Json& j) {
    Tuned t;
    t.sweeps = j["sweeps"];
    t.shaped = !j["shape"].is_null();
    if (t.shaped) t.shape = shapeFromJson(j["shape"]);
    t.warnings = j["warnings"].get<std::vector<std::string>>();
    return t;
}

/// Tunes every stretch of `seg`, its plays `jobs` at a time.
Tuned tune(const Options& o, const Segment& seg, const std::string& start, int jobs) {
    Tuned t;
    sweeps::CoursePlay course({o.roots, seg.path, start, seg.bossArena});
    auto measured = sweeps::runForked(1, 1, [&](size_t) { return shapeToJson(course.measure()).dump(); });
    if (!measured[0]) {
        t.warnings.push_back(seg.path + ": the segment could not be played through");
        return t;
    }
    t.shape = shapeFromJson(Json::parse(*measured[0]));
    t.shaped = true;
    for (size_t k = 0; k < course.stretchCount(); ++k) {
        std::string where = seg.path + ": the stretch from " + course.startName(k);
        const SegmentShape::Stretch& s = t.shape.stretches[k];
        if (s.endNode < 0) {
            t.warnings.push_back(where + " never ends");
            continue;
        }
        // Every candidate starts one frame before the arrival, with the shot timer it is given.
        auto lead = course.approach(k)
                        ? sweeps::fromBytes<int>(sweeps::runForked(
                              1, 1, [&](size_t) { return sweeps::toBytes(course.framesToStart(k)); })[0])
                        : std::nullopt;
        if (!lead || *lead < 1) {
            t.warnings.push_back(where + " is never reached: the player falls before it");
            break;
        }
        course.step(*lead - 1);
        double rounded = thousandths(s.duration);
        auto length = static_cast<float>(rounded);
        auto play = [&](const std::vector<sweeps::Trial>& trials) {
            auto bytes = sweeps::runForked(trials.size(), jobs, [&](size_t i) {
                const sweeps::Trial& tr = trials[i];
                sweeps::Candidate c{static_cast<float>(tr.sweep.start) + tr.tilt,
                                    static_cast<float>(tr.sweep.end) + tr.tilt, length, tr.carry,
                                    tr.reaction};
                return sweeps::toBytes(course.play(k, c, s.endNode));
            });
            std::vector<sweeps::PlayResult> out;
            for (const auto& b : bytes)
                out.push_back(sweeps::fromBytes<sweeps::PlayResult>(b).value_or(sweeps::PlayResult{}));
            return out;
        };
        const sweeps::StretchTimes times{course.shotDelay(), game::Enemy1::kShootBackDelay};
        sweeps::SweepChoice choice = sweeps::chooseSweep(play, times, seg.pace);
        if (!choice.found) {
            t.warnings.push_back(where + " is won by no sweep");
            continue;
        }
        if (!choice.paced) {
            char text[64];
            std::snprintf(text, sizeof text, "%.2f", static_cast<double>(seg.pace.allowed));
            t.warnings.push_back(where + " is lost by a player who takes " + text + " s to react");
        }
        t.sweeps[course.startName(k)] = {
            {"startDegree", choice.sweep.start}, {"endDegree", choice.sweep.end}, {"actionTime", rounded}};
        if (!choice.steady) t.warnings.push_back(where + " is lost when its sweep is turned by a degree");
        if (choice.carriesWon < static_cast<int>(sweeps::kCarryShares.size())) {
            char text[64];
            // The hardest timer it wins leaves the gun this long to get ready.
            float share =
                choice.carriesWon > 0 ? sweeps::kCarryShares[static_cast<size_t>(choice.carriesWon - 1)] : 1;
            float ready = (1 - share) * times.shotDelay;
            std::snprintf(text, sizeof text, "%.2f", static_cast<double>(ready));
            t.warnings.push_back(where + " is won only with the gun ready " + text + " s after it starts");
        }
        course.setSweep(
            k, {static_cast<float>(choice.sweep.start), static_cast<float>(choice.sweep.end), length, 0});
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    o.roots.push_back(SLOWSHOT_GENERATED_CONTENT_DIR);
    engine::Log::setStderrLevel(engine::LogLevel::Error);
    try {
        Lists lists = readLists(o.roots);
        if (lists.worlds.empty() || lists.worlds[0].empty())
            throw std::runtime_error("world 1 has no segments");
        const std::string start = lists.worlds[0][0];
        std::vector<Segment> segments;
        std::set<std::string> seen;
        for (size_t w = 0; w < lists.worlds.size(); ++w) {
            auto paced = o.paces.find(static_cast<int>(w));
            sweeps::Pace pace = paced != o.paces.end() ? paced->second : sweeps::Pace{};
            for (size_t i = 1; i < lists.worlds[w].size(); ++i)
                if (seen.insert(lists.worlds[w][i]).second)
                    segments.push_back({lists.worlds[w][i], false, pace});
            for (const std::string& b : lists.bosses[w])
                if (seen.insert(b).second) segments.push_back({b, true, pace});
        }

        for (const std::string& path : o.only)
            if (!seen.count(path))
                throw std::runtime_error("no segment '" + path + "' in the scene controller's lists");
        // Alike segments are played once, each kind by a worker of its own, `jobs` workers side by side.
        std::map<std::string, std::string> keyOf;
        std::vector<Segment> unique;
        std::set<std::string> keys;
        for (const Segment& seg : segments) {
            if (!o.only.empty() && !o.only.count(seg.path)) continue;
            std::string key = playKey(o.roots, seg.path) + (seg.bossArena ? "boss" : "") + " pace " +
                              std::to_string(seg.pace.allowed) + " " + std::to_string(seg.pace.beaten);
            keyOf[seg.path] = key;
            if (keys.insert(key).second) unique.push_back(seg);
        }
        auto done = sweeps::runForked(unique.size(), o.jobs, [&](size_t i) {
            try {
                return tunedToJson(tune(o, unique[i], start, 1)).dump();
            } catch (const std::exception& e) {
                Tuned failed;
                failed.warnings.push_back(unique[i].path + ": " + e.what());
                return tunedToJson(failed).dump();
            }
        });
        std::map<std::string, Tuned> byKey;
        for (size_t i = 0; i < unique.size(); ++i) {
            Tuned t;
            if (done[i])
                t = tunedFromJson(Json::parse(*done[i]));
            else
                t.warnings.push_back(unique[i].path + ": the segment could not be played");
            byKey[keyOf[unique[i].path]] = std::move(t);
        }
        std::map<std::string, const Tuned*> byPath;
        Json out = {{"sweeps", Json::object()}, {"warnings", Json::array()}};
        for (const Segment& seg : segments) {
            if (!o.only.empty() && !o.only.count(seg.path)) continue;
            auto it = byKey.find(keyOf[seg.path]);
            byPath[seg.path] = &it->second;
            if (!it->second.sweeps.empty()) out["sweeps"][seg.path] = it->second.sweeps;
            // Alike segments share their tuning; their problems are reported under each name.
            for (std::string w : it->second.warnings) {
                if (size_t colon = w.find(':'); w.rfind(seg.path, 0) != 0 && colon != std::string::npos)
                    w = seg.path + w.substr(colon);
                out["warnings"].push_back(w);
            }
        }
        for (size_t w = 0; w < lists.worlds.size(); ++w) {
            std::vector<sweeps::Neighbour> before, after;
            const std::vector<std::string>& list = lists.worlds[w];
            for (size_t i = 0; i < list.size(); ++i) {
                auto it = byPath.find(list[i]);
                sweeps::Neighbour n{list[i],
                                    it != byPath.end() && it->second->shaped ? &it->second->shape : nullptr};
                if (i != 1) before.push_back(n);
                if (i != 0) after.push_back(n);
            }
            for (const std::string& line : sweeps::reachWarnings(before, after))
                out["warnings"].push_back(line);
        }
        std::ofstream file(o.out, std::ios::binary);
        file << out.dump(1) << "\n";
        if (!file) throw std::runtime_error("cannot write " + o.out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sweeptune: %s\n", e.what());
        return 1;
    }
    return 0;
}
