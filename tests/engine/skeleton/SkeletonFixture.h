// Small skeletons written inline for the tests, and a reader for the shipped ones.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/skeleton/SkeletonData.h"

namespace test {

using namespace engine;

/// Parses `json`; fails the test (listing the problems) when it does not load.
inline std::shared_ptr<const SkeletonData> load(const std::string& json,
                                                const std::string& file = "test.json") {
    std::vector<ContentError> errors;
    auto data = SkeletonData::parse(json, file, errors);
    for (const auto& e : errors) ADD_FAILURE() << e.text();
    return data;
}

inline std::shared_ptr<const SkeletonData> loadShipped(const std::string& name) {
    std::ifstream in(std::string(SLOWSHOT_CONTENT_DIR) + "/skeletons/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return load(text.str(), "skeletons/" + name);
}

/// An arm: root, a shoulder at (0, 1), upper and lower arm of 1 m each pointing along +x, a free target,
/// and one animation per kind of curve on the upper arm.
inline const char* kArm = R"({
  "bones": [
    {"name": "root"},
    {"name": "upper", "parent": "root", "y": 1, "length": 1},
    {"name": "lower", "parent": "upper", "x": 1, "length": 1},
    {"name": "target", "parent": "root", "x": 2, "y": 1}
  ],
  "slots": [
    {"name": "upper", "bone": "upper", "color": "#ff0000", "attachment": {"type": "capsule", "length": 1, "radius": 0.1}},
    {"name": "lower", "bone": "lower", "color": "#00ff00", "attachment": {"type": "box", "x": 0.5, "width": 1, "height": 0.2}},
    {"name": "empty", "bone": "root"}
  ],
  "ik": [{"name": "reach", "bones": ["upper", "lower"], "target": "target", "bend": 1, "mix": 1}],
  "animations": {
    "linear":  {"bones": {"upper": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}},
    "stepped": {"bones": {"upper": {"rotate": [{"time": 0, "angle": 0, "curve": "stepped"}, {"time": 1, "angle": 90}]}}},
    "bezier":  {"bones": {"upper": {"rotate": [{"time": 0, "angle": 0, "curve": [0.5, 0, 0.5, 1]}, {"time": 1, "angle": 90}]}}},
    "move":    {"bones": {"upper": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 2, "x": 2, "y": -1}],
                                     "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 2, "x": 3, "y": 1}]}}},
    "short":   {"duration": 0.5, "bones": {"lower": {"rotate": [{"time": 0, "angle": 10}]}}},
    "lift":    {"bones": {"target": {"translate": [{"time": 0, "x": 0, "y": 0.5}]}}}
  }
})";

}  // namespace test
