// The physics settings file, and content values Box2D cannot take refused at load (and again at the world).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/TempDir.h"

namespace {

using namespace engine;

TEST(PhysicsSettings, ReadsLayersAndASymmetricMatrix) {
    std::vector<ContentError> errors;
    auto s = PhysicsSettings::parse(R"({
        "gravity": [0, -20], "velocityIterations": 6,
        "layers": ["Default", "Player", "Bullet"],
        "collisions": {"Default": ["Default", "Player"], "Bullet": ["Default"]}
    })",
                                    "physics.json", errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(s.gravity.y, -20);
    EXPECT_EQ(s.velocityIterations, 6);
    EXPECT_EQ(s.layers, (std::vector<std::string>{"Default", "Player", "Bullet"}));
    // "Player" has no entry of its own, but "Default" names it, and naming a pair from one side is
    // enough. The next check is the same for "Bullet", which names "Default". Pairs that neither
    // side names do not collide, "Player" with itself included.
    EXPECT_TRUE(s.matrix.collides(1, 0));
    EXPECT_TRUE(s.matrix.collides(0, 2));
    EXPECT_FALSE(s.matrix.collides(1, 2));
    EXPECT_FALSE(s.matrix.collides(1, 1));
}

TEST(PhysicsSettings, ReportsEveryProblemWithItsPlace) {
    std::vector<ContentError> errors;
    PhysicsSettings::parse(R"({
        "gravity": "down", "layers": ["Default", "A", "A"],
        "collisions": {"B": ["Default"], "A": ["Nope", 3]}, "extra": 1
    })",
                           "physics.json", errors);
    std::vector<std::string> got;
    for (const auto& e : errors) got.push_back(e.pointer + " " + e.message);
    // The whole list is compared, so one bad value must not stop the rest from being read. The
    // order counts too: "A" comes before "B" although the text has "B" first, since the entries
    // are reported in key order. A repeated layer is reported at its second place, index 2.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "/gravity expected [x, y] with each within ±1000 m/s², found \"down\"",
                       "/layers/2 layer 'A' is listed twice",
                       "/collisions/A/0 unknown layer 'Nope'",
                       "/collisions/A/1 unknown layer 3",
                       "/collisions/B unknown layer 'B'",
                       "/extra unknown setting 'extra'",
                   }));
    errors.clear();
    PhysicsSettings::parse("{not json", "physics.json", errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "physics.json");
}

TEST(PhysicsSettings, ValuesThatWouldHangOrAbortTheWorldAreRefused) {
    struct Case {
        const char* json;
        const char* pointer;
        const char* message;
    };
    // Limits must hold for the number as written, before it is narrowed. -1e39 fits a double but
    // not a float, -2147483649 is one below the 32-bit minimum, and 18446744073709551615 would
    // turn into -1 as a signed 64-bit value. 1e400 does not even fit a double, so the text fails
    // as a whole and the pointer is empty.
    const Case cases[] = {
        {R"({"gravity": [0, 1e308]})", "/gravity", "within ±1000 m/s², found [0, 1e+308]"},
        {R"({"gravity": [1e400, 0]})", "", "number overflow"},
        {R"({"gravity": [0, -1e39]})", "/gravity", "within ±1000"},
        {R"({"velocityIterations": -2147483649})", "/velocityIterations", "from 1 to 100, found -2147483649"},
        {R"({"velocityIterations": 4294967304})", "/velocityIterations", "from 1 to 100"},  // 8 after a wrap
        {R"({"velocityIterations": 18446744073709551615})", "/velocityIterations", "from 1 to 100"},
        {R"({"positionIterations": 0})", "/positionIterations", "from 1 to 100"},
        {R"({"positionIterations": 101})", "/positionIterations", "from 1 to 100"},
        {R"({"positionIterations": 3.5})", "/positionIterations", "from 1 to 100"},
    };
    for (const Case& c : cases) {
        std::vector<ContentError> errors;
        PhysicsSettings s = PhysicsSettings::parse(c.json, "physics.json", errors);
        ASSERT_FALSE(errors.empty()) << c.json;
        EXPECT_EQ(errors[0].file, "physics.json");
        EXPECT_EQ(errors[0].pointer, c.pointer) << c.json;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].text();
        // What was refused keeps its default.
        EXPECT_EQ(s.gravity.y, -9.81f) << c.json;
        // 4294967304 would wrap to 8, the very default, so this line cannot catch that case; the
        // error checks above do.
        EXPECT_EQ(s.velocityIterations, 8) << c.json;
        EXPECT_EQ(s.positionIterations, 3) << c.json;
    }
}

// An engine with physics and content loading over a temporary folder, for colliders and bodies from JSON.
struct PhysicsContent : ::testing::Test {
    // Declared before the engine so that it is destroyed after it: the folder outlives the engine
    // that loads from it.
    support::TempDir temp{"physics-content"};
    Engine engine;
    PhysicsContent() {
        std::filesystem::create_directories(temp / "scenes");
        engine.resources().setRoots({temp.path()});
        installContentLoading(engine);
        PhysicsSystem::registerTypes();
        Layers::set({"Default"});
        engine.addSystem<PhysicsSystem>(PhysicsSettings{});
    }
    // Overwrites the same scene file with one entity and loads it, returning the errors. The
    // stream is a temporary, closed at the end of its statement, so the file is complete before
    // loadSceneFile() runs.
    std::vector<ContentError> load(const std::string& entity) {
        std::ofstream(temp / "scenes/S.json") << R"({"entities": [)" + entity + "]}";
        return loadSceneFile(engine, "S");
    }
};

TEST_F(PhysicsContent, ColliderAndBodyValuesBox2DCannotTakeAreRefusedAtLoad) {
    struct Case {
        const char* component;
        const char* pointer;
        const char* message;
    };
    // Pointers go down to the bad element, as in /points/1/0 for the x of the second point. The
    // body type in the last case is 2^32 + 2, which would shrink to 2 in 32 bits, so it has to be
    // judged by its full value.
    const Case cases[] = {
        {R"({"type": "BoxCollider", "size": [1e20, 1]})", "/size/0",
         "above 0 and at most 10000, found 1e+20"},
        {R"({"type": "BoxCollider", "size": [1, -1e39]})", "/size/1", "found -1e+39"},
        {R"({"type": "BoxCollider", "size": [0, 1]})", "/size/0", "above 0 and at most 10000"},
        {R"({"type": "CircleCollider", "radius": 1e20})", "/radius", "above 0 and at most 10000"},
        {R"({"type": "BoxCollider", "offset": [-1e6, 0]})", "/offset/0", "from -10000 to 10000"},
        {R"({"type": "PolygonCollider", "points": [[0, 0], [1e20, 0], [0, 1]]})", "/points/1/0",
         "from -10000 to 10000"},
        {R"({"type": "BoxCollider", "density": -1})", "/density", "from 0 to 10000"},
        {R"({"type": "BoxCollider", "bounciness": 5})", "/bounciness", "from 0 to 1"},
        {R"({"type": "RigidBody", "linearDamping": -1})", "/linearDamping", "from 0 to 1000"},
        {R"({"type": "RigidBody", "velocity": [1e30, 0]})", "/velocity/0", "from -1000 to 1000"},
        {R"({"type": "RigidBody", "bodyType": 4294967298})", "/bodyType", "expected one of Static"},
    };
    for (const Case& c : cases) {
        // A sound CircleCollider follows the bad component, so a single error at components/0
        // shows that the good one is not blamed.
        auto errors = load(std::string(R"({"name": "E", "components": [)") + c.component +
                           R"(, {"type": "CircleCollider"}]})");
        ASSERT_EQ(errors.size(), 1u) << c.component;
        EXPECT_EQ(errors[0].pointer, std::string("/entities/0/components/0") + c.pointer) << c.component;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].text();
        // Steps the engine after the refusal; the count then shows that one bad component keeps
        // its whole entity out, the sound circle included.
        engine.step(1 / 60.0);
        EXPECT_EQ(engine.entityCount(), 0u);
    }
}

TEST_F(PhysicsContent, WorldTransformsBeyondBox2DsReachLeaveTheColliderOutWithoutAborting) {
    // Every value is within its own bounds, but ten nested scales of 100 put the box 1e24 metres wide.
    std::string entity = R"({"name": "Big", "components": [{"type": "BoxCollider", "size": [10000, 1]}]})";
    // Each turn wraps the entity in a parent of scale 100, so the total scale is 100^10 = 1e20,
    // times the size of 10000. The result still fits a float, so a check for infinity alone would
    // not catch it.
    for (int i = 0; i < 10; ++i) entity = R"({"name": "S", "scale": 100, "children": [)" + entity + "]}";
    LogCapture log;
    ASSERT_TRUE(load(entity).empty());
    for (int i = 0; i < 3; ++i) engine.step(1 / 60.0);
    EXPECT_TRUE(log.contains("physics: collider shape lies beyond"));
    EXPECT_EQ(engine.findSystem<PhysicsSystem>()->world().colliderCount(), 0u);

    // Used directly, the world gets values that no content check has seen, so it must refuse them
    // itself.
    PhysicsWorld world({0, 1e30f});  // replaced by Earth's gravity
    BodyDef far;
    far.position = {1e20f, 0};
    EXPECT_FALSE(world.createBody(far));
    BodyDef body;
    body.type = BodyType::Dynamic;
    BodyId id = world.createBody(body);
    ASSERT_TRUE(id);
    ColliderDef box;
    // The untouched box is accepted on the same body, so the refusal below is down to the density
    // alone.
    EXPECT_TRUE(world.createCollider(id, box));
    box.density = -1;
    EXPECT_FALSE(world.createCollider(id, box));
    // Neither the infinite position nor the NaN velocity may get into the body: after the step its
    // x must be finite, and its y below 0 because it fell under the replaced gravity. The 1e30
    // asked for would have thrown it upwards.
    world.setTransform(id, {std::numeric_limits<float>::infinity(), 0}, 0);
    world.setVelocity(id, {std::numeric_limits<float>::quiet_NaN(), 0});
    world.step(1 / 60.0f);
    EXPECT_LT(world.position(id).y, 0.0f);
    EXPECT_TRUE(std::isfinite(world.position(id).x));
}

TEST(PhysicsSettings, TheShippedFileIsValidAndHasTheNamedLayers) {
    std::ifstream in(SLOWSHOT_CONTENT_DIR "/physics.json");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ContentError> errors;
    auto s = PhysicsSettings::parse(text.str(), "physics.json", errors);
    // Reports each error by its text, so a bad file shows all its problems in one run.
    for (const auto& e : errors) ADD_FAILURE() << e.text();
    for (const char* name : {"Player", "DisableCollision"})
        EXPECT_NE(std::find(s.layers.begin(), s.layers.end(), name), s.layers.end()) << name;
}

}  // namespace
