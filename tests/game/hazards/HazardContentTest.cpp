// Validation of the hazards' and the boss's wiring: a copy of the shipped content with each link broken
// has each problem named with its file and place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "game/tools/ContentValidator.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

/// Calls `edit` on every entity of `j`, depth first.
void forEachEntity(Json& j, const std::function<void(Json&)>& edit) {
    edit(j);
    if (j.contains("children"))
        for (Json& child : j["children"]) forEachEntity(child, edit);
}

/// Removes the components of `type` from `entity`; true when there was one.
bool removeComponent(Json& entity, const std::string& type) {
    if (!entity.contains("components")) return false;
    Json& list = entity["components"];
    size_t before = list.size();
    for (size_t i = list.size(); i-- > 0;)
        if (list[i]["type"] == type) list.erase(i);
    return list.size() != before;
}

/// The first component of `type` on `entity`, or null.
Json* component(Json& entity, const std::string& type) {
    if (entity.contains("components"))
        for (Json& c : entity["components"])
            if (c["type"] == type) return &c;
    return nullptr;
}

TEST(HazardContentTest, BrokenHazardWiringAndABossWithoutHitPointsAreNamed) {
    support::TempDir temp("hazard-content");
    fs::path dir = temp / "content";
    fs::copy(SLOWSHOT_CONTENT_DIR, dir, fs::copy_options::recursive);
    auto edit = [&](const std::string& rel, const std::function<void(Json&)>& change) {
        Json j = Json::parse(std::ifstream(dir / rel));
        forEachEntity(j, change);
        std::ofstream(dir / rel) << j.dump(1);
    };
    edit("templates/world1/GasYard.json", [](Json& e) {
        if (Json* box = component(e, "GasBox")) {
            e["tag"] = "Crate";
            box->erase("explosionRange");
        }
    });
    edit("templates/world1/BallDrop.json", [](Json& e) {
        if (Json* detector = component(e, "SwitchFindItem")) (*detector)["mSwitch"] = nullptr;
        removeComponent(e, "MetalBallCollideCheck");
    });
    edit("templates/world2/ArrowRow.json", [](Json& e) {
        removeComponent(e, "GunArrowBullet");
        if (e.value("tag", "") == "ArrowGun") e.erase("tag");
    });
    edit("templates/enemies/Boss.json", [](Json& e) {
        if (Json* boss = component(e, "Boss")) (*boss)["totalHP"] = 0;
    });

    std::string all;
    for (const auto& p : game::ContentValidator::validate({dir.string(), SLOWSHOT_GENERATED_CONTENT_DIR}))
        all += p.text() + "\n";
    for (const char* expected :
         {"world1/GasYard.json", "tagged \"GasBox\"", "/explosionRange", "world1/BallDrop.json",
          "/mSwitch: must name an entity with a SwitchTrigger", "/mBall: must name a direct child",
          "world2/ArrowRow.json", "/arrow: must name an entity with a GunArrowBullet",
          "direct child tagged \"ArrowGun\"", "enemies/Boss.json",
          "/totalHP: a boss needs positive hit points"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
}

}  // namespace
