// Scenes and templates from JSON: fields, references, template instances, and every kind of error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/content/ContentLoader.h"
#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Loads scenes and templates written as JSON into a temporary root and checks the entities built
// from them or the problems reported. Holder is the component under test: its registered fields
// cover numbers, text, vectors, a colour, an enum and references to entities, components and
// templates. Problems come back in two ways: loadSceneFile and checkTemplate return them as a list
// of file, JSON pointer and message, while instantiate returns null and writes them to the log.
// Failed loads are followed by a step and a count of entities, which has to be zero. The last test
// builds the same scenes in one go and in pieces and compares the two.
enum class Kind { PLAIN = 0, FANCY = 1 };

struct Holder : Component {
    float speed = 1;
    int count = 0;
    bool flag = false;
    std::string label;
    Vec3 offset;
    Color tint;
    Kind kind = Kind::PLAIN;
    Ref<Entity> target;
    std::vector<Ref<Entity>> list;
    Ref<Holder> other;
    TemplateRef spawn;
    // Not registered as a field, so content cannot set it: a true value can only come from awake.
    bool awokeWithTarget = false;
    // Records whether the reference was already filled in when awake ran, which cannot be told
    // afterwards.
    void awake() override { awokeWithTarget = static_cast<bool>(target); }
    void poke() { ++count; }
    static void registerType() {
        // Ties each JSON key to a member. A key that is not listed here is an error in content, as
        // the "sped" case shows. The enum lists its names with their numbers, and content may use
        // either, "FANCY" or 1. The operation is called by its name through callOperation.
        TypeBuilder<Holder>("Holder")
            .field("speed", &Holder::speed)
            .field("count", &Holder::count)
            .field("flag", &Holder::flag)
            .field("label", &Holder::label)
            .field("offset", &Holder::offset)
            .field("tint", &Holder::tint)
            .enumField("kind", &Holder::kind, {{"PLAIN", 0}, {"FANCY", 1}})
            .field("target", &Holder::target)
            .field("list", &Holder::list)
            .field("other", &Holder::other)
            .field("spawn", &Holder::spawn)
            .op("poke", &Holder::poke);
    }
};

struct ContentTest : ::testing::Test {
    support::TempDir temp{"content"};
    std::filesystem::path root = temp.path();
    Engine engine;
    // Holder is registered before content that names it is loaded; an unknown component type is an
    // error. The two directories are made here because write opens files without creating their
    // directories.
    ContentTest() {
        Holder::registerType();
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "things");
        engine.resources().setRoots({root.string()});
        installContentLoading(engine);
    }
    // Replaces a file of the same name, which lets the loops below reuse one scene file for case
    // after case.
    void write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }
};

TEST_F(ContentTest, SceneFieldsReferencesAndTemplatesLoad) {
    write("things/Bullet.json", R"({"name": "Bullet", "tag": "Bullet", "components": [{"type": "Holder", "speed": 20}]})");
    // A refers to entities listed after it, by id ("b") and by path from a root ("Root/Child"), so
    // references can only be resolved once the whole scene has been built. "other" also names an
    // entity, but stands for the Holder on it.
    write("scenes/Main.json", R"({"entities": [
        {"name": "A", "id": "a", "position": [1, 2], "components": [{"type": "Holder",
            "speed": 2.5, "count": 3, "flag": true, "label": "x", "offset": [1, 2, 3], "tint": "#ff000080",
            "kind": "FANCY", "target": "b", "list": ["b", "Root/Child"], "other": "b", "spawn": "things/Bullet"}]},
        {"name": "B", "id": "b", "components": [{"type": "Holder", "kind": 1}]},
        {"name": "Root", "children": [{"name": "Child", "position": [0, 1]}]},
        {"template": "things/Bullet", "name": "Placed", "position": [4, 0]}
    ]})");
    ASSERT_TRUE(loadSceneFile(engine, "Main").empty());
    auto* a = engine.find("A")->get<Holder>();
    EXPECT_FLOAT_EQ(a->speed, 2.5f);
    EXPECT_EQ(a->count, 3);
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->offset, Vec3(1, 2, 3));
    // The last two digits of the colour are its alpha: 0x80 is 128, and 128 / 255 is 0.502, hence
    // the tolerance.
    EXPECT_NEAR(a->tint.a, 0.5f, 0.01f);
    EXPECT_EQ(a->kind, Kind::FANCY);
    EXPECT_TRUE(a->awokeWithTarget);  // references are set before awake
    EXPECT_EQ(a->target.get(), engine.find("B"));
    ASSERT_EQ(a->list.size(), 2u);
    EXPECT_EQ(a->list[1]->name(), "Child");
    EXPECT_EQ(a->other.get(), engine.find("B")->get<Holder>());
    ASSERT_NE(a->spawn, nullptr);
    // A template goes by its resource path, not by the "name" of the entity in its file, which is
    // "Bullet".
    EXPECT_EQ(a->spawn->name(), "things/Bullet");
    // The placement gives its own name and position, while the tag and the component's speed still
    // come from the template.
    Entity* placed = engine.find("Placed");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->tag(), "Bullet");
    EXPECT_FLOAT_EQ(placed->get<Holder>()->speed, 20);
    Entity* copy = engine.instantiate(a->spawn, {3, 3, 0});
    EXPECT_FLOAT_EQ(copy->position().x, 3);
    EXPECT_TRUE(copy->get<Holder>()->callOperation("poke"));
    // The copy starts from the default count of 0, so 1 means that the operation ran once and on
    // this copy.
    EXPECT_EQ(copy->get<Holder>()->count, 1);
}

TEST_F(ContentTest, EachKindOfErrorIsNamedAndNothingHalfLoads) {
    struct Case {
        const char* entity;
        const char* pointer;
        const char* message;
    };
    // The pointers begin with /entities/1 because the loop puts a valid entity in front of each
    // case. That entity, "plain", has no components, which is also what the "has no Holder" case
    // relies on.
    const Case cases[] = {
        {R"({"name": "E", "components": [{"type": "Nope"}]})", "/entities/1/components/0/type", "unknown component type 'Nope'"},
        {R"({"name": "E", "components": [{"type": "Holder", "sped": 1}]})", "/entities/1/components/0/sped", "unknown field 'sped' of Holder"},
        {R"({"name": "E", "components": [{"type": "Holder", "speed": "fast"}]})", "/entities/1/components/0/speed", "expected a number, found a string"},
        {R"({"name": "E", "components": [{"type": "Holder", "count": 1.5}]})", "/entities/1/components/0/count", "expected an integer"},
        {R"({"name": "E", "components": [{"type": "Holder", "kind": "ODD"}]})", "/entities/1/components/0/kind", "expected one of PLAIN, FANCY"},
        {R"({"name": "E", "components": [{"type": "Holder", "target": "ghost"}]})", "/entities/1/components/0/target", "no entity with id or path 'ghost'"},
        {R"({"name": "E", "components": [{"type": "Holder", "other": "plain"}]})", "/entities/1/components/0/other", "entity 'plain' has no Holder"},
        {R"({"name": "E", "components": [{"type": "Holder", "spawn": "things/Missing"}]})", "/entities/1/components/0/spawn", "no resource 'things/Missing'"},
        {R"({"name": "E", "components": [{"type": "Holder", "offset": [1]}]})", "/entities/1/components/0/offset", "expected [x, y] or [x, y, z]"},
        {R"({"name": "E", "components": [{"type": "Holder", "tint": "red"}]})", "/entities/1/components/0/tint", "expected a colour"},
        {R"({"name": "E", "position": "here"})", "/entities/1/position", "expected [x, y] or [x, y, z]"},
        {R"({"name": "E", "colour": 1})", "/entities/1/colour", "unknown entity key 'colour'"},
        {R"({"name": "E", "layer": "Nowhere"})", "/entities/1/layer", "unknown layer 'Nowhere'"},
        {R"({"template": "things/Missing"})", "/entities/1/template", "no template 'things/Missing'"},
    };
    for (const Case& c : cases) {
        write("scenes/Bad.json", std::string(R"({"entities": [{"name": "plain", "id": "plain"}, )") + c.entity + "]}");
        auto errors = loadSceneFile(engine, "Bad");
        // One mistake gives one problem: a bad value must not draw further complaints after it.
        ASSERT_EQ(errors.size(), 1u) << c.entity;
        EXPECT_EQ(errors[0].file, "scenes/Bad.json");
        EXPECT_EQ(errors[0].pointer, c.pointer) << c.entity;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].text();
        engine.step(1 / 60.0);
        // Zero also covers the valid entity in front: a scene with one bad entity leaves none of
        // the others behind. The step comes first so that the count is taken after a frame has
        // run.
        EXPECT_EQ(engine.entityCount(), 0u) << "half-loaded: " << c.entity;
    }
}

// A depth of 2 gives [[1]].
std::string nestedArrays(int depth) { return std::string(size_t(depth), '[') + "1" + std::string(size_t(depth), ']'); }

/// An entity with `depth` levels of single children below it.
std::string nestedEntities(int depth) {
    // Written with loops rather than recursion, since a depth of 20000 is asked for below. A depth
    // of 1 gives an N with a Leaf in it, so there is one entity more than the depth.
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    text += R"({"name": "Leaf"})";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

std::string repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

TEST_F(ContentTest, HostileContentIsRefusedWithFileAndPointerAndNoCrash) {
    // A chain of 70 distinct templates, each placing the next: deeper than the entity limit, with no cycle.
    for (int i = 0; i < 70; ++i)
        write("things/T" + std::to_string(i) + ".json",
              i == 69 ? std::string(R"({"name": "T69"})")
                      : R"({"name": "T", "children": [{"template": "things/T)" + std::to_string(i + 1) + "\"}]}");
    // Two kinds of cycle: a template that holds itself, and a pair where each holds the other,
    // which shows only after following two files.
    write("things/Self.json", R"({"name": "Self", "children": [{"template": "things/Self"}]})");
    write("things/A.json", R"({"name": "A", "children": [{"template": "things/B"}]})");
    write("things/B.json", R"({"name": "B", "children": [{"template": "things/A"}]})");
    struct Case {
        std::string entity;
        std::string pointer;
        std::string message;
    };
    // Left open inside the component object: each case adds one field and then closes the
    // component, the list and the entity with "}]}".
    const std::string holder = R"({"name": "E", "components": [{"type": "Holder", )";
    // Text that does not parse has an empty pointer, as there is no document to point into. Two
    // depth limits are told apart: 70 nested entities take about 143 levels of JSON, under the
    // parser's 256, so the entity limit of 64 stops them, with the pointer at the 65th; 20000
    // already fail in the parser. The numbers sit just past a type's range: 2147483648 is one
    // above the largest int, 1e39 is too big for a float, and 4294967296 would turn into 0, a
    // valid kind, if cut to 32 bits.
    const Case cases[] = {
        {holder + R"("speed": 1e400}]})", "", "number overflow parsing '1e400'"},
        {holder + R"("speed": Infinity}]})", "", "not valid JSON"},
        {holder + R"("speed": )" + nestedArrays(100000) + "}]}", "", "nested deeper than 256 levels"},
        {nestedEntities(20000), "", "nested deeper than 256 levels"},
        {nestedEntities(70), "/entities/0" + repeat("/children/0", 64),
         "entities nested deeper than 64 levels"},
        {holder + R"("count": 2147483648}]})", "/entities/0/components/0/count",
         "expected an integer from -2147483648 to 2147483647, found 2147483648"},
        {holder + R"("count": -2147483649}]})", "/entities/0/components/0/count", "found -2147483649"},
        {holder + R"("count": 1e300}]})", "/entities/0/components/0/count", "expected an integer from"},
        {holder + R"("speed": 1e39}]})", "/entities/0/components/0/speed",
         "expected a number within ±3.4e38, found 1e+39"},
        {holder + R"("offset": [0, -1e39]}]})", "/entities/0/components/0/offset/1", "within ±3.4e38"},
        {holder + R"("kind": 4294967296}]})", "/entities/0/components/0/kind",
         "expected one of PLAIN, FANCY"},
        {holder + R"("list": [)" + nestedArrays(200) + "]}]}", "/entities/0/components/0/list/0",
         "expected a string, found an array"},
        {R"({"name": "E", "position": [1e20, 0]})", "/entities/0/position/0",
         "expected a number from -100000 to 100000, found 1e+20"},
        {R"({"name": "E", "rotation": -1e39})", "/entities/0/rotation", "from -3600 to 3600"},
        {R"({"name": "E", "scale": 1e30})", "/entities/0/scale", "from -100 to 100"},
        {R"({"name": "E", "layer": 4294967296})", "/entities/0/layer", "expected an integer from 0 to"},
        {R"({"name": "E", "components": [)" + nestedArrays(200) + "]}", "/entities/0/components/0",
         "expected a component object, found [[[["},
        {R"({"template": "things/Self"})", "/entities/0",
         "template 'things/Self' includes itself: scenes/Bad.json -> things/Self.json -> things/Self.json"},
        {R"({"template": "things/A"})", "/entities/0",
         "template 'things/A' includes itself: scenes/Bad.json -> things/A.json -> things/B.json -> "
         "things/A.json"},
        {R"({"template": "things/T0"})", "/entities/0", "entities nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        // Some cases are over 100000 characters long, so a failure prints only their start.
        const std::string shown = c.entity.substr(0, 60);
        write("scenes/Bad.json", R"({"entities": [)" + c.entity + "]}");
        auto errors = loadSceneFile(engine, "Bad");
        // At least one problem is enough here, unlike in the test above; the checks that follow
        // look at the first.
        ASSERT_FALSE(errors.empty()) << shown;
        // Holds for the template cases too: the problem is placed where the scene uses the
        // template, and the chain of files is told in the message.
        EXPECT_EQ(errors[0].file, "scenes/Bad.json") << shown;
        EXPECT_EQ(errors[0].pointer, c.pointer) << shown;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].text();
        // Values are never dumped whole: a message stays short whatever the value (a chain of templates
        // names each of its files).
        if (c.entity.find("template") == std::string::npos) {
            EXPECT_LT(errors[0].message.size(), 300u) << shown;
        }
        engine.step(1 / 60.0);
        EXPECT_EQ(engine.entityCount(), 0u) << "half-loaded: " << shown;
    }
    // Instantiated by code, the same templates build nothing and say why.
    for (const char* path : {"things/Self", "things/A", "things/T0"}) {
        // A new capture for each path, so the lines of one template cannot pass for those of the
        // next.
        LogCapture log;
        EXPECT_EQ(engine.instantiate(engine.resources().load<Template>(path), {0, 0, 0}), nullptr) << path;
        EXPECT_FALSE(checkTemplate(engine, path).empty()) << path;
        // With no scene around it, the problem is placed in the template's own file, at the child
        // that leads into the cycle or the chain.
        EXPECT_TRUE(log.contains(std::string(path) + ".json:/children/0")) << path;
    }
    engine.step(1 / 60.0);
    EXPECT_EQ(engine.entityCount(), 0u);
}

TEST_F(ContentTest, BrokenJsonAndMissingScenesAreReported) {
    // The text breaks off where a value should follow, so the parser fails before there is an
    // entity to look at.
    write("scenes/Broken.json", R"({"entities": [ {"name": )");
    auto errors = loadSceneFile(engine, "Broken");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("not valid JSON"), std::string::npos);
    // An empty list means success, so a scene without a file has to return a problem as well.
    EXPECT_FALSE(loadSceneFile(engine, "Absent").empty());
    // A template that does not parse is named with the parser's reason, not only as missing.
    write("things/Broken.json", R"({"name": 1e999})");
    auto broken = checkTemplate(engine, "things/Broken");
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].file, "things/Broken.json");
    EXPECT_NE(broken[0].message.find("number overflow"), std::string::npos) << broken[0].text();
    // Valid JSON of the wrong shape: it passes the parser and is refused because a scene has to be
    // an object.
    write("scenes/Shape.json", R"([1, 2])");
    EXPECT_FALSE(loadSceneFile(engine, "Shape").empty());
    // Through the engine, the problems reach the log and the load reports failure.
    LogCapture log;
    EXPECT_FALSE(engine.loadSceneNow("Broken"));
    EXPECT_TRUE(log.contains("scenes/Broken.json"));
}

TEST_F(ContentTest, ABrokenTemplateInstantiatesNothing) {
    write("things/Bad.json", R"({"name": "Bad", "components": [{"type": "Holder", "speed": null}]})");
    LogCapture log;
    // Loading succeeds although the content is wrong: the fields are checked when a copy is built,
    // so the failure shows at instantiate.
    auto tpl = engine.resources().load<Template>("things/Bad");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(engine.instantiate(tpl, {0, 0, 0}), nullptr);
    EXPECT_TRUE(log.contains("things/Bad.json:/components/0/speed: expected a number, found null"));
    // Finds the same problem without a copy being asked for, and returns it instead of only
    // logging it.
    auto problems = checkTemplate(engine, "things/Bad");
    EXPECT_EQ(problems.size(), 1u);
    engine.step(1 / 60.0);
    EXPECT_EQ(engine.entityCount(), 0u);
}

}  // namespace

TEST_F(ContentTest, ATemplateIsReadWhenFirstBuiltNotWhenASceneNamesIt) {
    write("things/Later.json", R"({"name": "Early"})");
    write("things/Broken.json", R"({"name": )");
    write("scenes/Names.json", R"({"entities": [
        {"name": "A", "components": [{"type": "Holder", "spawn": "things/Later"}]},
        {"name": "B", "components": [{"type": "Holder", "spawn": "things/Broken"}]}]})");
    // The scene loads without problems although one of its templates cannot be parsed. Naming a
    // template only needs its file to exist; one without a file is an error, as with
    // "things/Missing" above.
    ASSERT_TRUE(loadSceneFile(engine, "Names").empty());
    // Changed after the scene named it and before any copy was made: the copy is of the file as it is now.
    write("things/Later.json", R"({"name": "Late"})");
    // "Late" shows that the text was read at this call. Had the scene's load kept it, the copy
    // would be named "Early".
    Entity* copy = engine.instantiate(engine.find("A")->get<Holder>()->spawn, {0, 0, 0});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Late");
    // A file that does not parse fails each copy with the parser's reason and names the file.
    LogCapture log;
    // B's reference itself is set; it is the building of the copy that fails.
    EXPECT_EQ(engine.instantiate(engine.find("B")->get<Holder>()->spawn, {0, 0, 0}), nullptr);
    EXPECT_TRUE(log.contains("things/Broken.json"));
    EXPECT_TRUE(log.contains("not valid JSON"));
    auto problems = checkTemplate(engine, "things/Broken");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].message.find("not valid JSON"), std::string::npos);
}

namespace {

/// Names of every entity depth first, with their parents and the references read, and the lines logged,
/// of "scenes/<name>.json" loaded by a frame as the application loads it: spread over frames or not.
std::pair<std::vector<std::string>, std::vector<std::string>> loadedByAFrame(const std::filesystem::path& root,
                                                                             const std::string& name,
                                                                             bool sliced) {
    // An engine of its own for each load, so two runs share no entities or frame count. Holder
    // must be registered already, which the fixture of the calling test has done.
    Engine engine;
    engine.resources().setRoots({root.string()});
    installContentLoading(engine);
    // Any piece overruns this: one piece of the file per call of step.
    engine.setSceneLoadSlice(sliced ? 1e-12 : 0);
    LogCapture log;
    engine.loadScene(name);
    int calls = 0;
    // Counts the calls of step until two frames have passed. A step that only builds a piece of
    // the scene does not advance the frame count, so a sliced load needs more calls than frames.
    for (; engine.time().frameCount < 2; ++calls) engine.step(1 / 60.0);
    std::vector<std::string> shape, lines;
    // A std::function because the lambda calls itself by name. Each entity becomes one line,
    // indented by its depth, so comparing the lines compares names, order and parents at once; the
    // first one of the good scene is "A target=Leaf awoke=1".
    std::function<void(const Entity&, int)> walk = [&](const Entity& e, int depth) {
        std::string line = std::string(size_t(depth), ' ') + e.name();
        if (const Holder* h = e.get<Holder>())
            line += " target=" + (h->target ? h->target->name() : std::string("-")) + " awoke=" +
                    std::to_string(h->awokeWithTarget);
        shape.push_back(line);
        for (const Entity* c : e.children()) walk(*c, depth + 1);
    };
    for (const Entity* r : engine.roots()) walk(*r, 0);
    // Copied as text, since the log and the engine end with this function.
    for (const LogLine& l : log.lines()) lines.push_back(l.text);
    if (sliced) {
        // More than 4 calls for two frames proves that the load was really split; otherwise the
        // comparison would set two whole loads side by side. EXPECT is used because the ASSERT
        // macros cannot stand in a function that returns a value.
        EXPECT_GT(calls, 4) << name << " was not built in pieces";
    }
    return {shape, lines};
}

TEST_F(ContentTest, ASceneBuiltInPiecesOverFramesIsTheSceneBuiltAtOnce) {
    write("things/Bullet.json", R"({"name": "Bullet", "children": [{"name": "Tip"}]})");
    // Covers the places where a load can be interrupted: a reference to a deep entity listed
    // later, an empty children list followed by a sibling, and a template that gets a child of its
    // own besides the one in its file.
    write("scenes/Good.json", R"({"entities": [
        {"name": "A", "components": [{"type": "Holder", "target": "Root/Mid/Leaf"}]},
        {"name": "Root", "children": [{"name": "Mid", "children": [{"name": "Leaf", "id": "leaf"}]},
                                      {"name": "Empty", "children": []}, {"name": "Last"}]},
        {"template": "things/Bullet", "name": "Placed", "children": [{"name": "Extra"}]},
        {"name": "B", "components": [{"type": "Holder", "target": "leaf"}]}
    ]})");
    // Problems deep in the tree, in a children list that is none, and in a reference: all named, in order.
    write("scenes/Bad.json", R"({"entities": [
        {"name": "A", "children": [{"name": "B", "children": [{"name": "C", "colour": 1}]}, {"name": "D"}]},
        {"name": "E", "children": 3},
        {"name": "F", "components": [{"type": "Holder", "target": "ghost", "speed": "fast"}]}
    ]})");
    for (const char* scene : {"Good", "Bad"}) {
        auto atOnce = loadedByAFrame(root, scene, false);
        auto sliced = loadedByAFrame(root, scene, true);
        EXPECT_EQ(sliced.first, atOnce.first) << scene;
        EXPECT_EQ(sliced.second, atOnce.second) << scene;
        if (std::string(scene) == "Good") {
            // The ten are A, Root, Mid, Leaf, Empty, Last, Placed, Tip, Extra and B. Checking the
            // whole load against known numbers keeps two equally wrong results from passing as
            // equal.
            EXPECT_EQ(atOnce.first.size(), 10u);
            EXPECT_TRUE(atOnce.second.empty());
        } else {
            EXPECT_TRUE(atOnce.first.empty());  // nothing of a broken file survives
            // One line each for the unknown key and the children that are no list, and two for F,
            // whose speed and target are both wrong.
            ASSERT_EQ(atOnce.second.size(), 4u);
            EXPECT_NE(atOnce.second[0].find("scenes/Bad.json:/entities/0/children/0/children/0/colour"),
                      std::string::npos)
                << atOnce.second[0];
            EXPECT_NE(atOnce.second[1].find("/entities/1/children: expected an array"), std::string::npos)
                << atOnce.second[1];
        }
    }
}

}  // namespace
