// Content validation: the shipped content is sound, and a broken copy of it has each problem named with
// its file and place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/AdSdk.h"
#include "game/tools/ContentValidator.h"
#include "game/tools/ToolEngine.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// One problem per line, each ended by a newline. The tests search this text for fragments, and
// EachClassReportsWhatItNeedsAtItsOwnPlace relies on the newline to prove that a message ends
// where expected. No problems give an empty string.
std::string describe(const std::vector<engine::ContentError>& problems) {
    std::string out;
    for (const auto& p : problems) out += p.text() + "\n";
    return out;
}

TEST(ContentValidatorTest, TheShippedContentIsSound) {
    auto problems = game::ContentValidator::validate({SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR});
    EXPECT_TRUE(problems.empty()) << describe(problems);
}

}  // namespace

// Gives each test its own copy of the shipped content to damage. A test edits files in `dir`
// through read() and write(), then validates `dir` together with the generated content, which is
// used in place and so must not be edited.
class BrokenContent : public ::testing::Test {
  protected:
    BrokenContent() { fs::copy(SLOWSHOT_CONTENT_DIR, dir, fs::copy_options::recursive); }

    // Malformed JSON throws here, so a file that was damaged as text cannot be read back this way.
    Json read(const std::string& rel) const { return Json::parse(std::ifstream(dir / rel)); }
    // The temporary stream is closed at the end of the statement, so the whole file is on disk
    // before the next read or validation.
    void write(const std::string& rel, const Json& j) const { std::ofstream(dir / rel) << j.dump(1); }
    /// The GameController component of the scene, edited by `edit`.
    template <class F>
    void editController(F edit) const {
        // Works on the file, not on a scene the caller holds: write such a scene out first, or one
        // edit overwrites the other. Only top-level entities are searched, not their children.
        Json scene = read("scenes/MainGame.json");
        for (Json& e : scene["entities"])
            for (Json& c : e["components"])
                if (c["type"] == "GameController") edit(c);
        write("scenes/MainGame.json", scene);
    }

    // Must stay above `dir`, whose initializer uses its path. Both are ready when the constructor
    // body copies the content.
    support::TempDir temp{"broken-content"};
    fs::path dir = fs::path(temp.path()) / "content";
};

// Puts many unrelated faults into one copy and validates once, so it also proves that the
// validator goes on after the first problem. Each edit below has its fragment in `expected`; a new
// fault needs both.
TEST_F(BrokenContent, EveryProblemIsNamedWithItsPlace) {
    Json scene = read("scenes/MainGame.json");
    auto& entities = scene["entities"];
    for (size_t i = 0; i < entities.size(); ++i)
        if (entities[i]["name"] == "MapObjects") {
            // Erasing shifts the later entities, so the loop stops right here.
            entities.erase(i);
            break;
        }
    for (Json& e : entities)
        if (e["name"] == "Player") {
            // A copy, not a reference, because the next line erases the element. Pushed back at
            // the end, the skeleton now follows the PlayerController, which breaks the required
            // component order.
            Json skeleton = e["components"][0];
            e["components"].erase(0);
            e["components"].push_back(skeleton);
        }
    // Has to come before editController(), which reads the scene from disk again.
    write("scenes/MainGame.json", scene);
    editController([](Json& c) {
        // Keeps the first two of the templates, so the list is there but too short: the message
        // reports that it holds 2.
        c["world3Templates"] = Json::array({c["world3Templates"][0], c["world3Templates"][1]});
        c["bgList"][4] = "Background Nowhere";
    });

    Json first = read("templates/world1/Slide.json");
    // An empty list, unlike the erased endPoint below, is a value that is present but holds
    // nothing.
    first["components"][0]["nodeList"] = Json::array();
    write("templates/world1/Slide.json", first);
    Json second = read("templates/world2/Pit.json");
    second["components"][0].erase("endPoint");
    write("templates/world2/Pit.json", second);
    Json arena = read("templates/world5/BossYard.json");
    // Takes the flag from each direct child that starts with a Node, so that none of them is left
    // as a repeat node for the path to end in. Children without components are skipped.
    for (Json& child : arena["children"])
        if (child.contains("components") && child["components"][0]["type"] == "Node")
            child["components"][0].erase("isRepeat");
    write("templates/world5/BossYard.json", arena);
    Json tower = read("templates/world6/Tower.json");
    // value() returns the empty default when a component has no actionType, so other children pass
    // through unchanged. Zero is the edge of the range: the aim sweep needs a time above it.
    for (Json& child : tower["children"])
        if (child.contains("components") && child["components"][0].value("actionType", "") == "START_SHOOT")
            child["components"][0]["actionTime"] = 0;
    write("templates/world6/Tower.json", tower);
    Json enemy = read("templates/enemies/EnemyRight.json");
    // The first child is the one the expected message names, "HeadShot".
    enemy["children"].erase(0);
    write("templates/enemies/EnemyRight.json", enemy);

    std::string player3;
    {
        std::ifstream in(dir / "skeletons/player3.json");
        player3.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Renames each mention of the bone in the text, wherever it stands in the skeleton. The quotes
    // limit the match to the whole name and make it 7 characters long. The loop ends because the
    // replacement does not contain the text searched for.
    for (size_t at; (at = player3.find("\"hand2\"")) != std::string::npos;)
        player3.replace(at, 7, "\"hand9\"");
    std::ofstream(dir / "skeletons/player3.json") << player3;
    Json player5 = read("skeletons/player5.json");
    player5["animations"].erase("Reload");
    write("skeletons/player5.json", player5);
    // Only the file goes; the references to it stay and must be reported.
    fs::remove(dir / "templates/world4/Ramp.json");
    Json manager = read("SoundManager/SoundManager.json");
    // Doubles the first component, since the rule asks for exactly one and two must fail as well.
    manager["components"].push_back(manager["components"][0]);
    write("SoundManager/SoundManager.json", manager);

    auto problems = game::ContentValidator::validate({dir.string(), SLOWSHOT_GENERATED_CONTENT_DIR});
    std::string all = describe(problems);
    // Fragments, not whole lines. For BossYard and Tower the index of the child is left open, so
    // the file with the start of the pointer and the rest of the message are looked up separately.
    const char* expected[] = {
        "scenes/MainGame.json:/entities: no entity named \"MapObjects\"",
        "/world3Templates: needs a start, an end and at least one middle segment (holds 2)",
        "/bgList/4: no sprite 'Background Nowhere' in the atlas",
        "templates/world1/Slide.json:/components/0/nodeList: the segment has no nodes",
        "templates/world2/Pit.json:/components/0/endPoint: is not set",
        "templates/world5/BossYard.json:/children/",
        "a boss arena's path must end in repeat nodes",
        "templates/world6/Tower.json:/children/",
        "/components/0/actionTime: node 'N4': the aim sweep needs a positive actionTime",
        "templates/enemies/EnemyRight.json:/children: needs a direct child \"HeadShot\"",
        "skeleton 'skeletons/player3' has no bone 'hand2'",
        "skeleton 'skeletons/player5' has no animation 'Reload'",
        "no resource 'templates/world4/Ramp'",
        "the PlayerController must come after the SkeletonAnimation",
        "SoundManager/SoundManager.json:/components: the sound manager's template needs exactly one",
    };
    // EXPECT rather than ASSERT, so one run lists all the fragments that were not found.
    for (const char* fragment : expected)
        EXPECT_NE(all.find(fragment), std::string::npos) << fragment << "\n" << all;
}

// Each entry of `expected` does two things: it damages a file through `edit` and builds the line
// the validator should print for it. Braced initializers are evaluated in order, and each edit
// reads the file as the one before left it, so several faults can share a file. Validation runs
// once, after the last edit.
TEST_F(BrokenContent, EachClassReportsWhatItNeedsAtItsOwnPlace) {
    // Edits the `nth` component of `type` in a file (depth first) and returns its JSON pointer.
    auto edit = [&](const std::string& rel, const std::string& type, int nth,
                    const std::function<void(Json & entity, Json & component)>& change) {
        Json file = read(rel);
        std::string found;
        // A std::function so that the lambda can call itself by name. `at` is the JSON pointer of
        // the entity being visited: the second component of a template's third child gives
        // "/children/2/components/1".
        std::function<void(Json&, const std::string&)> visit = [&](Json& e, const std::string& at) {
            // The order of the tests matters: nth counts down only on a component of the right
            // type, and no longer once one is found. With nth = 1 the first GasBox lowers it to 0
            // and the second one is changed.
            for (size_t c = 0; e.contains("components") && c < e["components"].size(); ++c)
                if (found.empty() && e["components"][c]["type"] == type && nth-- == 0) {
                    change(e, e["components"][c]);
                    found = at + "/components/" + std::to_string(c);
                }
            for (size_t i = 0; e.contains("children") && i < e["children"].size(); ++i)
                visit(e["children"][i], at + "/children/" + std::to_string(i));
        };
        // A scene holds a list of entities, while a template is itself one entity, whose pointer
        // is the empty string.
        if (file.contains("entities"))
            for (size_t i = 0; i < file["entities"].size(); ++i)
                visit(file["entities"][i], "/entities/" + std::to_string(i));
        else
            visit(file, "");
        write(rel, file);
        // Without this check a type that no longer occurs in the file would show up only as a
        // puzzling mismatch further down.
        EXPECT_FALSE(found.empty()) << "no " << type << " in " << rel;
        return rel + ":" + found;
    };
    const std::string yard = "templates/world1/GasYard.json", drop = "templates/world1/BallDrop.json";
    const std::string scene = "scenes/MainGame.json";
    // The yard's two gas boxes share a name: each is told by its order.
    const std::vector<std::string> expected = {
        edit(yard, "GasBox", 0, [](Json&, Json& c) { c.erase("explosionRange"); }) +
            "/explosionRange: is not set: the blast harms nothing",
        edit(yard, "GasBox", 1, [](Json& e, Json&) { e["tag"] = "Crate"; }) +
            ": a gas box must be tagged \"GasBox\" and have a trigger collider",
        edit(yard, "SpriteRenderer", 0, [](Json&, Json& c) { c["sprite"] = "nowhere"; }) +
            "/sprite: no sprite 'nowhere' in the atlas",
        edit(drop, "SwitchFindItem", 0, [](Json&, Json& c) { c["mSwitch"] = nullptr; }) +
            "/mSwitch: must name an entity with a SwitchTrigger",
        edit(drop, "MetalBall", 0, [](Json&, Json& c) { c["mBall"] = nullptr; }) +
            "/mBall: must name a direct child tagged \"MetalBall\" with a RigidBody, a collider and a "
            "MetalBallCollideCheck",
        edit("templates/world1/ArrowRow.json", "ArrowGun", 0, [](Json&, Json& c) { c["arrow"] = nullptr; }) +
            "/arrow: must name an entity with a GunArrowBullet",
        edit("templates/enemies/Enemy.json", "Enemy1", 0,
             [](Json&, Json& c) { c["enemyBulletTemplate"] = nullptr; }) +
            "/enemyBulletTemplate: an enemy needs a bullet to shoot back with",
        edit("templates/enemies/Boss.json", "Boss", 0, [](Json&, Json& c) { c["totalHP"] = 0; }) +
            "/totalHP: a boss needs positive hit points",
        // The screens are a part the scene includes: the problem is reported in the part.
        edit("scenes/MainGame/Screens.json", "SpriteWidget", 0, [](Json&, Json& c) { c["sprite"] = "nowhere"; }) +
            "/sprite: no sprite 'nowhere' in the atlas",
        edit(scene, "PlayerController", 0, [](Json&, Json& c) { c["runAnimName"] = "sprint"; }) +
            "/characterSkeletons/0: skeleton 'skeletons/player0' has no animation 'sprint'",
    };
    std::string all =
        describe(game::ContentValidator::validate({dir.string(), SLOWSHOT_GENERATED_CONTENT_DIR}));
    // The added newline pins the end of the message, so a longer message with the same beginning
    // does not pass.
    for (const std::string& line : expected)
        EXPECT_NE(all.find(line + "\n"), std::string::npos) << line << "\n" << all;
}

namespace {

// Binary mode keeps the bytes as they are, so writing the text back changes nothing but the edit.
// A file that cannot be opened gives an empty string.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// deepArrays(2) is "[[1]]".
std::string deepArrays(int depth) {
    return std::string(size_t(depth), '[') + "1" + std::string(size_t(depth), ']');
}

/// How the game itself meets the broken file.
enum class Load { Scene, Template, Settings };

}  // namespace

// Each fault class of hostile content, met by both the validator and the game's loading path: each names the
// file and the place, and neither crashes nor hangs.
TEST(HostileContent, EveryFaultIsRefusedByTheValidatorAndTheLoaderWithItsFileAndPointer) {
    using Edit = std::function<void(const fs::path&)>;
    // Returns the edit instead of making it: it runs later, on the copy made for its case. The
    // inner lambda therefore captures the path and the edit by value, as the parameters are gone
    // by then.
    auto editJson = [](const std::string& rel, std::function<void(Json&)> edit) {
        return [rel, edit](const fs::path& dir) {
            Json j = Json::parse(readText(dir / rel));
            edit(j);
            writeText(dir / rel, j.dump(1));
        };
    };
    // For faults that cannot go through Json, such as Infinity, 1e400 or a cut-off file, which the
    // parser refuses. Only the first occurrence is replaced. If the text is not there, the
    // assertion leaves this lambda alone and the case goes on with the file unchanged.
    auto editText = [](const std::string& rel, std::string from, std::string to) {
        return [rel, from, to](const fs::path& dir) {
            std::string text = readText(dir / rel);
            size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            writeText(dir / rel, text.replace(at, from.size(), to));
        };
    };
    // A child entity that includes the template at `path`, given without ".json".
    auto place = [](const std::string& path) { return Json{{"name", "Placed"}, {"template", path}}; };
    const std::string start = "templates/world1/Start.json", end = "templates/world1/End.json";
    const std::string scene = "scenes/MainGame.json", mixer = "SoundManager/GameMixer.mixer.json";
    // Where a child pushed onto the start segment lands (past the children the generator gave it), and its
    // first box collider, wherever the generator put them.
    const Json startJson = Json::parse(readText(fs::path(SLOWSHOT_CONTENT_DIR) / start));
    // The child count before the push is the index of the pushed child: with five children the new
    // one is "/children/5".
    const std::string appended = "/children/" + std::to_string(startJson["children"].size());
    // Both loops stop as soon as this is filled, so it points to the first box collider among the
    // direct children.
    std::string boxSize;
    for (size_t i = 0; i < startJson["children"].size() && boxSize.empty(); ++i) {
        const Json& components = startJson["children"][i]["components"];
        for (size_t k = 0; k < components.size() && boxSize.empty(); ++k)
            if (components[k]["type"] == "BoxCollider")
                boxSize = "/children/" + std::to_string(i) + "/components/" + std::to_string(k) + "/size";
    }
    ASSERT_FALSE(boxSize.empty()) << start << " has no box collider left to break";
    // One fault, what to do to the files, and what must be reported. File and pointer have to
    // match exactly, the message only in part. `load` picks the way by which the game itself
    // reaches the file.
    struct Case {
        const char* fault;
        Edit edit;
        std::string file, pointer, message;
        Load load;
    };
    std::string deepEntity = R"({"name": "Deep"})";
    // Built as text from the inside out. Each round wraps the entity in one more object and one
    // more array, so the JSON nests about twice as deep as the entities, far past the limit of
    // 256.
    for (int i = 0; i < 20000; ++i) deepEntity = R"({"name": "N", "children": [)" + deepEntity + "]}";
    const Case cases[] = {
        {"a template that includes itself",
         editJson(start, [&](Json& j) { j["children"].push_back(place("templates/world1/Start")); }), start,
         appended + "/template",
         "template 'templates/world1/Start' includes itself: " + start + " -> " + start, Load::Template},
        {"two templates that include each other",
         [&](const fs::path& dir) {
             // Each editJson() result is called at once with `dir`, so one case can change both
             // files of the loop.
             editJson(start, [&](Json& j) { j["children"].push_back(place("templates/world1/End")); })(dir);
             editJson(end, [&](Json& j) { j["children"].push_back(place("templates/world1/Start")); })(dir);
         },
         start, appended, start + " -> " + end + " -> " + start, Load::Template},
        {"entities nested 20,000 deep",
         editText(start, R"("name": "W1 Start",)", R"("name": "W1 Start", "_deep": )" + deepEntity + ","),
         start, "", "nested deeper than 256 levels", Load::Template},
        {"a value in 100,000 arrays",
         editText(scene, R"("name": "GameController",)",
                  R"("name": "GameController", "_v": )" + deepArrays(100000) + ","),
         scene, "", "nested deeper than 256 levels", Load::Scene},
        {"a number beyond double range", editText(start, "2.0,", "1e400,"), start, "", "number overflow",
         Load::Template},
        {"Infinity",
         editText(scene, R"("name": "GameController",)", R"("name": "GameController", "x": Infinity,)"),
         scene, "", "not valid JSON", Load::Scene},
        {"a size Box2D cannot take",
         editJson(start, [&](Json& j) { j[Json::json_pointer(boxSize)][0] = 1e20; }), start,
         boxSize + "/0", "above 0 and at most 10000, found 1e+20", Load::Template},
        {"a position Box2D cannot take",
         editJson(scene, [](Json& j) { j["entities"][3]["position"][0] = -1e39; }), scene,
         "/entities/3/position/0", "from -100000 to 100000, found -1e+39", Load::Scene},
        {"velocityIterations that wrap",
         editJson("physics.json", [](Json& j) { j["velocityIterations"] = -2147483649LL; }), "physics.json",
         "/velocityIterations", "from 1 to 100, found -2147483649", Load::Settings},
        {"gravity 1e308",
         editJson("physics.json",
                  [](Json& j) {
                      // Two numbers in braces become a JSON array. 1e308 still fits a double, so
                      // the file parses and it is the range check that has to refuse it.
                      j["gravity"] = {0, 1e308};
                  }),
         "physics.json", "/gravity", "within ±1000", Load::Settings},
        {"a non-string type", editJson(scene, [](Json& j) { j["entities"][0]["components"][0]["type"] = 7; }),
         scene, "/entities/0/components/0", "a component needs \"type\"", Load::Scene},
        {"a non-string name", editJson(scene, [](Json& j) { j["entities"][1]["name"] = Json::array({1}); }),
         scene, "/entities/1/name", "expected a string, found an array", Load::Scene},
        {"a non-string id", editJson(scene, [](Json& j) { j["entities"][0]["id"] = 5; }), scene,
         "/entities/0/id", "expected a string, found a number", Load::Scene},
        {"ads.json of the wrong type", editJson("ads.json", [](Json& j) { j["fillProbability"] = "high"; }),
         "ads.json", "/fillProbability", "expected a number from 0 to 1", Load::Settings},
        {"ads.json beyond double range", editText("ads.json", "15", "1e400"), "ads.json", "", "invalid JSON",
         Load::Settings},
        {"a mixer volume beyond reason", editJson(mixer, [](Json& j) { j["groups"][1]["volume"] = 1e39; }),
         mixer, "/groups/1/volume", "expected a number from 0 to 10", Load::Settings},
        {"a truncated mixer", editText(mixer, "\"groups\"", "\"gro"), mixer, "", "not valid JSON",
         Load::Settings},
    };
    // Each case starts from a fresh copy, so one fault cannot hide or cause the report of another.
    // The validator runs first, then an engine is started on the same roots.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        support::TempDir temp{"hostile-content"};
        const fs::path dir = fs::path(temp.path()) / "content";
        fs::copy(SLOWSHOT_CONTENT_DIR, dir, fs::copy_options::recursive);
        c.edit(dir);
        const std::vector<std::string> roots = {dir.string(), SLOWSHOT_GENERATED_CONTENT_DIR};

        auto problems = game::ContentValidator::validate(roots);
        // Looks for one matching problem and allows others beside it, because one fault may be
        // reported in more than one place.
        bool named = std::any_of(problems.begin(), problems.end(), [&](const engine::ContentError& p) {
            return p.file == c.file && p.pointer == c.pointer &&
                   p.message.find(c.message) != std::string::npos;
        });
        EXPECT_TRUE(named) << c.file << ":" << c.pointer << ": " << c.message << "\nnot among\n"
                           << describe(problems);

        // The game's path: settings are read as the engine and the ad network start; the scene and the
        // templates as the game loads and places them.
        engine::LogCapture log;
        // The log capture already exists, so messages from the engine's start are seen too. For
        // physics.json this start is the whole test: the Settings case below does nothing more for
        // it.
        auto eng = game::makeToolEngine({roots, 1, nullptr});
        std::string seen;
        switch (c.load) {
            case Load::Scene:
                // A refused scene must be reported by the return value as well as in the log.
                EXPECT_FALSE(eng->loadSceneNow("MainGame"));
                break;
            case Load::Template:
                // Cuts the five characters of ".json", since resources are loaded by a path
                // without it: "templates/world1/Start.json" becomes "templates/world1/Start". A
                // refused template gives no entity.
                EXPECT_EQ(eng->instantiate(
                              eng->resources().load<engine::Template>(c.file.substr(0, c.file.size() - 5)),
                              {0, 0, 0}),
                          nullptr);
                break;
            case Load::Settings:
                // The ad settings hand their error back to the caller, so it is put into `seen`
                // directly; the log lines are added after it.
                if (c.file == "ads.json") seen = engine::AdSdk::loadSettings((dir / c.file).string()).error;
                // The mixer is reached by placing the sound manager's template.
                if (c.file == mixer)
                    eng->instantiate(eng->resources().load<engine::Template>("SoundManager/SoundManager"),
                                     {0, 0, 0});
                break;
        }
        for (const engine::LogLine& line : log.lines()) seen += line.text + "\n";
        // The loader writes the root of a file as "/", where the validator's pointer is empty: a
        // scene that does not parse is looked up as "scenes/MainGame.json:/".
        const std::string where = c.file + ":" + (c.pointer.empty() ? "/" : c.pointer);
        // The ad settings put a space after the colon, as in "ads.json: /fillProbability", so
        // either form is accepted.
        const std::string adsWhere = c.file + ": " + c.pointer;
        EXPECT_TRUE(seen.find(where) != std::string::npos || seen.find(adsWhere) != std::string::npos)
            << where << "\nnot in\n"
            << seen.substr(0, 4000);
        // The loader has to give the same reason as the validator, not just any failure for that
        // place.
        EXPECT_NE(seen.find(c.message), std::string::npos) << c.message << "\nnot in\n"
                                                           << seen.substr(0, 4000);
        // A few frames after the refusal show that the engine still runs with what it has.
        for (int i = 0; i < 5; ++i) eng->step(1 / 60.0);
    }
}
