// A stretch of the shipped content played as the sweep tool plays it: in the real game, from a forked copy
// of a run paused just before the stretch, with the built-in player's hands.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "sweeps/CoursePlay.h"
#include "sweeps/Forked.h"

namespace {

using sweeps::Candidate;
using sweeps::CoursePlay;
using sweeps::PlayResult;

// The sweep the shipped content gives the slide's stretch (node N2).
Candidate shipped() {
    std::ifstream in(std::string(SLOWSHOT_CONTENT_DIR) + "/templates/world1/Slide.json");
    nlohmann::json segment = nlohmann::json::parse(in);
    for (const nlohmann::json& child : segment["children"])
        if (child["name"] == "N2") {
            const nlohmann::json& node = child["components"][0];
            return {node["startDegree"].get<float>(), node["endDegree"].get<float>(),
                    node["actionTime"].get<float>(), 0};
        }
    return {};
}

TEST(CoursePlay, TheShippedSweepWinsItsStretchAndAnAimIntoTheGroundLosesIt) {
    CoursePlay course({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR},
                       "templates/world1/Slide",
                       "templates/world1/Start",
                       false});
    ASSERT_EQ(course.stretchCount(), 1u);
    EXPECT_EQ(course.startName(0), "N2");

    auto shape = sweeps::runForked(1, 1, [&](size_t) {
        sweeps::SegmentShape s = course.measure();
        // The length of the stretch as the game runs it, its end node, the reach at its END_SHOOT node.
        float numbers[] = {s.stretches.at(0).duration, static_cast<float>(s.stretches.at(0).endNode),
                           static_cast<float>(s.reachAtEnds.size()), static_cast<float>(s.enemies.size())};
        return std::string(reinterpret_cast<const char*>(numbers), sizeof numbers);
    })[0];
    ASSERT_TRUE(shape && shape->size() == 4 * sizeof(float));
    const auto* measured = reinterpret_cast<const float*>(shape->data());
    Candidate sweep = shipped();
    EXPECT_NEAR(measured[0], sweep.actionTime, 0.0005f) << "the content holds the stretch's length";
    int endNode = static_cast<int>(measured[1]);
    EXPECT_GT(endNode, 0);
    EXPECT_EQ(measured[2], 1.0f) << "one END_SHOOT node";
    EXPECT_EQ(measured[3], 2.0f) << "two enemies";

    ASSERT_TRUE(course.approach(0));
    auto lead = sweeps::fromBytes<int>(
        sweeps::runForked(1, 1, [&](size_t) { return sweeps::toBytes(course.framesToStart(0)); })[0]);
    ASSERT_TRUE(lead && *lead >= 1);
    course.step(*lead - 1);

    Candidate intoTheGround{-80, -80, sweep.actionTime, 0};
    auto results = sweeps::runForked(2, 2, [&](size_t i) {
        return sweeps::toBytes(course.play(0, i == 0 ? sweep : intoTheGround, endNode));
    });
    auto won = sweeps::fromBytes<PlayResult>(results[0]);
    auto lost = sweeps::fromBytes<PlayResult>(results[1]);
    ASSERT_TRUE(won && lost);
    EXPECT_TRUE(won->won);
    EXPECT_EQ(won->kills, 2);
    EXPECT_EQ(won->spared, 0);
    // Aimed at nobody, the enemies within reach shoot back as the stretch ends.
    EXPECT_FALSE(lost->won);
    EXPECT_EQ(lost->kills, 0);
}

}  // namespace
