#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/physics/PhysicsSettings.h"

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
    EXPECT_EQ(got, (std::vector<std::string>{
                       "/gravity expected [x, y]",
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

TEST(PhysicsSettings, TheShippedFileIsValidAndHasTheNamedLayers) {
    std::ifstream in(SLOWSHOT_CONTENT_DIR "/physics.json");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ContentError> errors;
    auto s = PhysicsSettings::parse(text.str(), "physics.json", errors);
    for (const auto& e : errors) ADD_FAILURE() << e.text();
    for (const char* name : {"Player", "DisableCollision"})
        EXPECT_NE(std::find(s.layers.begin(), s.layers.end(), name), s.layers.end()) << name;
}

}  // namespace
