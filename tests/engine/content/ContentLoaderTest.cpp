// Scenes and templates from JSON: fields, references, template instances, and every kind of error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ContentLoader.h"
#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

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
    bool awokeWithTarget = false;
    void awake() override { awokeWithTarget = static_cast<bool>(target); }
    void poke() { ++count; }
    static void registerType() {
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
    ContentTest() {
        Holder::registerType();
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "things");
        engine.resources().setRoots({root.string()});
        installContentLoading(engine);
    }
    void write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }
};

TEST_F(ContentTest, SceneFieldsReferencesAndTemplatesLoad) {
    write("things/Bullet.json", R"({"name": "Bullet", "tag": "Bullet", "components": [{"type": "Holder", "speed": 20}]})");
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
    EXPECT_NEAR(a->tint.a, 0.5f, 0.01f);
    EXPECT_EQ(a->kind, Kind::FANCY);
    EXPECT_TRUE(a->awokeWithTarget);  // references are set before awake
    EXPECT_EQ(a->target.get(), engine.find("B"));
    ASSERT_EQ(a->list.size(), 2u);
    EXPECT_EQ(a->list[1]->name(), "Child");
    EXPECT_EQ(a->other.get(), engine.find("B")->get<Holder>());
    ASSERT_NE(a->spawn, nullptr);
    EXPECT_EQ(a->spawn->name(), "things/Bullet");
    Entity* placed = engine.find("Placed");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->tag(), "Bullet");
    EXPECT_FLOAT_EQ(placed->get<Holder>()->speed, 20);
    Entity* copy = engine.instantiate(a->spawn, {3, 3, 0});
    EXPECT_FLOAT_EQ(copy->position().x, 3);
    EXPECT_TRUE(copy->get<Holder>()->callOperation("poke"));
    EXPECT_EQ(copy->get<Holder>()->count, 1);
}

TEST_F(ContentTest, EachKindOfErrorIsNamedAndNothingHalfLoads) {
    struct Case {
        const char* entity;
        const char* pointer;
        const char* message;
    };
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
        ASSERT_EQ(errors.size(), 1u) << c.entity;
        EXPECT_EQ(errors[0].file, "scenes/Bad.json");
        EXPECT_EQ(errors[0].pointer, c.pointer) << c.entity;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].text();
        engine.step(1 / 60.0);
        EXPECT_EQ(engine.entityCount(), 0u) << "half-loaded: " << c.entity;
    }
}

TEST_F(ContentTest, BrokenJsonAndMissingScenesAreReported) {
    write("scenes/Broken.json", R"({"entities": [ {"name": )");
    auto errors = loadSceneFile(engine, "Broken");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("not valid JSON"), std::string::npos);
    EXPECT_FALSE(loadSceneFile(engine, "Absent").empty());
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
    auto tpl = engine.resources().load<Template>("things/Bad");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(engine.instantiate(tpl, {0, 0, 0}), nullptr);
    EXPECT_TRUE(log.contains("things/Bad.json:/components/0/speed: expected a number, found null"));
    auto problems = checkTemplate(engine, "things/Bad");
    EXPECT_EQ(problems.size(), 1u);
    engine.step(1 / 60.0);
    EXPECT_EQ(engine.entityCount(), 0u);
}

}  // namespace
