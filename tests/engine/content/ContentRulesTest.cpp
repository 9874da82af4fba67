// Content rules: run by the content checks on what was built, reported at the place of what they are about.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRules.h"
#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

/// Reports its field when it says "bad", its entity's tag when it says "tagless".
struct Probe : Component {
    std::string label;
    static inline int awoken = 0;
    void awake() override { ++awoken; }
    static void registerType() {
        TypeBuilder<Probe>("Probe")
            .field("label", &Probe::label)
            .rule([](const Probe& p, RuleContext& rules) {
                if (p.label == "bad") rules.report(p, "label", "is bad");
                if (p.label == "tagless") rules.report(p.entity(), "tag", "needs a tag");
            });
    }
};

struct Other : Component {
    static void registerType() { TypeBuilder<Other>("Other"); }
};

struct RulesTest : ::testing::Test {
    support::TempDir temp{"content-rules"};
    std::filesystem::path root = temp.path();
    Engine engine;
    RulesTest() {
        Probe::registerType();
        Other::registerType();
        Probe::awoken = 0;
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "things");
        engine.resources().setRoots({root.string()});
        installContentLoading(engine);
    }
    void write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }
    static std::vector<std::string> places(const std::vector<ContentError>& problems) {
        std::vector<std::string> out;
        for (const ContentError& p : problems) out.push_back(p.text());
        return out;
    }
};

TEST_F(RulesTest, ATemplatesRulesReportAtTheirEntityComponentAndField) {
    write("things/Inner.json", R"({"name": "Inner", "components": [{"type": "Probe", "label": "bad"}],
        "children": [{"name": "Deep", "components": [{"type": "Probe", "label": "bad"}]}]})");
    write("things/Outer.json", R"({"name": "Outer", "components": [{"type": "Probe", "label": "bad"}],
        "children": [
            {"name": "N", "components": [{"type": "Probe", "label": "tagless"}]},
            {"name": "N", "active": false, "components": [{"type": "Other"}, {"type": "Probe", "label": "fine"},
                                                           {"type": "Probe", "label": "bad", "enabled": false}]},
            {"name": "Placed", "template": "things/Inner"}]})");
    // Same-named siblings and components of one class are told apart by their order; inactive entities and
    // disabled components are checked too; what an included template holds is reported at the entity that
    // places it (its own file reports it at its own place).
    EXPECT_EQ(
        places(checkTemplate(engine, "things/Outer")),
        (std::vector<std::string>{
            "things/Outer.json:/components/0/label: is bad", "things/Outer.json:/children/0/tag: needs a tag",
            "things/Outer.json:/children/1/components/2/label: is bad",
            "things/Outer.json:/children/2: is bad", "things/Outer.json:/children/2: is bad"}));
    EXPECT_EQ(places(checkTemplate(engine, "things/Inner")),
              (std::vector<std::string>{"things/Inner.json:/components/0/label: is bad",
                                        "things/Inner.json:/children/0/components/0/label: is bad"}));
    // A template whose file has problems builds nothing for the rules to look at.
    write("things/Broken.json",
          R"({"name": "Broken", "components": [{"type": "Probe", "label": "bad", "x": 1}]})");
    EXPECT_EQ(places(checkTemplate(engine, "things/Broken")),
              (std::vector<std::string>{"things/Broken.json:/components/0/x: unknown field 'x' of Probe"}));
    EXPECT_EQ(Probe::awoken, 0);
    engine.step(1 / 60.0);
    EXPECT_EQ(engine.entityCount(), 0u);
}

TEST_F(RulesTest, ASceneWithAProblemStillHasEveryOtherEntityChecked) {
    write("scenes/Main.json", R"({"entities": [
        {"name": "A", "components": [{"type": "Probe", "label": "bad"}]},
        {"name": "B", "components": [{"type": "Probe", "target": "nowhere"}]},
        {"name": "A", "children": [{"name": "C", "components": [{"type": "Probe", "label": "tagless"}]}]}]})");
    EXPECT_EQ(
        places(checkSceneFile(engine, "Main")),
        (std::vector<std::string>{"scenes/Main.json:/entities/1/components/0/target: unknown field 'target' "
                                  "of Probe",
                                  "scenes/Main.json:/entities/0/components/0/label: is bad",
                                  "scenes/Main.json:/entities/2/children/0/tag: needs a tag"}));
    // Checked with no hook run, and gone afterwards.
    EXPECT_EQ(Probe::awoken, 0);
    engine.step(1 / 60.0);
    EXPECT_EQ(engine.entityCount(), 0u);
    // The game's own load of the same file still builds nothing.
    EXPECT_EQ(loadSceneFile(engine, "Main").size(), 1u);
    engine.step(1 / 60.0);
    EXPECT_EQ(engine.entityCount(), 0u);
}

}  // namespace
