// Level assembly: the world table and boss rule, chaining of segments, markers, and broken lists.
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/SpriteWidget.h"
#include "game/course/NodeContainer.h"
#include "game/flow/LevelFixture.h"

using fixture::Json;
using fixture::MarkerSpec;
using game::GameController;

namespace {

// Each test writes its templates, then the scene that lists them, and calls play(), which stores a
// level and loads that scene. The same engine serves repeated play() calls within a test, so these
// also check that a reload starts from a clean course.
class LevelAssembly : public fixture::LevelFixture {
  protected:
    /// Ten worlds with one start, end, middle, boss arena and decoration each, named after the world.
    Json tenWorlds(int backgrounds = 10) {
        Json fields = {{"bgList", Json::array()}};
        for (int b = 0; b < backgrounds; ++b) fields["bgList"].push_back("bg" + std::to_string(b));
        // Keys and folders count from 1 while the world index counts from 0: world 0 reads
        // "world1Templates" and expects names starting with "W1".
        for (int k = 1; k <= 10; ++k) {
            std::string w = "W" + std::to_string(k);
            writeTemplate("w" + std::to_string(k) + "/Start", fixture::straight(w + "Start"));
            writeTemplate("w" + std::to_string(k) + "/End", fixture::straight(w + "End"));
            writeTemplate("w" + std::to_string(k) + "/Middle", fixture::straight(w + "Middle"));
            writeTemplate("w" + std::to_string(k) + "/Boss",
                          fixture::straight(w + "Boss", {{"BossSpawnPos", 3, 0}}));
            writeTemplate("w" + std::to_string(k) + "/Deco", {{"name", w + "Deco"}});
            std::string dir = "w" + std::to_string(k) + "/";
            // The list order is start, end, then middles, not the order along the path. With a
            // single middle, both middle places get the same segment, so the expected course is
            // fixed whatever is picked.
            fields["world" + std::to_string(k) + "Templates"] = {dir + "Start", dir + "End", dir + "Middle"};
            fields["bossWorld" + std::to_string(k) + "Templates"] = {dir + "Boss"};
            fields["world" + std::to_string(k) + "BackgroundTemplates"] = {dir + "Deco"};
        }
        writeTemplate("enemies/Boss", {{"name", "BossEnemy"}});
        fields["bossTemplates"] = {"enemies/Boss"};
        return fields;
    }

    // Looks the entity up by name and expects it to carry a SpriteWidget; there is no null check.
    std::string sprite(const char* id) const { return world->find(id)->get<engine::SpriteWidget>()->sprite; }
};

TEST_F(LevelAssembly, WorldTableAndBossRule) {
    writeScene(tenWorlds());
    struct Case {
        int stored, level, world;
        bool boss;
        const char *icon, *nextIcon;
    };
    // The rows fit world = level / 23 in whole numbers: 22 gives 0, 23 gives 1 and 229 gives 9.
    // The boss rows are multiples of 11. Icons stop advancing at world 2. Stored level 230 would
    // be world 10, past the ten backgrounds, so it plays as level 1.
    const Case cases[] = {
        {1, 1, 0, false, "Icon map 1", "Icon map 2"},   {11, 11, 0, true, "Icon map 1", "Icon map 2"},
        {22, 22, 0, true, "Icon map 1", "Icon map 2"},  {23, 23, 1, false, "Icon map 2", "Icon map 3"},
        {33, 33, 1, true, "Icon map 2", "Icon map 3"},  {46, 46, 2, false, "Icon map 3", "Icon map 4"},
        {69, 69, 3, false, "Icon map 3", "Icon map 4"}, {229, 229, 9, false, "Icon map 3", "Icon map 4"},
        {230, 1, 0, false, "Icon map 1", "Icon map 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored level " + std::to_string(c.stored));
        GameController& gc = play(c.stored);
        std::string w = "W" + std::to_string(c.world + 1);
        EXPECT_EQ(gc.currentLevel, c.level);
        // The caption shows the stored level even when the played one has wrapped: "Level 230"
        // while currentLevel is 1.
        EXPECT_EQ(world->find("Caption")->get<engine::Label>()->text, "Level " + std::to_string(c.stored));
        EXPECT_EQ(sprite("MapIcon"), c.icon);
        EXPECT_EQ(sprite("NextMapIcon"), c.nextIcon);
        EXPECT_EQ(world->find("Background")->get<engine::SpriteRenderer>()->sprite,
                  "bg" + std::to_string(c.world));
        ASSERT_TRUE(gc.currentBgObject);
        EXPECT_EQ(gc.currentBgObject->name(), w + "Deco");
        EXPECT_EQ(gc.currentBgObject->position(), GameController::kCourseOrigin);
        if (c.boss) {
            // On a boss level the arena follows the start directly, with no middles and no end
            // segment.
            EXPECT_EQ(course(), (std::vector<std::string>{w + "Start", w + "Boss"}));
            EXPECT_NE(world->find("BossEnemy"), nullptr);
        } else {
            EXPECT_EQ(course(),
                      (std::vector<std::string>{w + "Start", w + "Middle", w + "Middle", w + "End"}));
            EXPECT_EQ(world->find("BossEnemy"), nullptr);
        }
        EXPECT_EQ(gc.count, 0);
        EXPECT_EQ(gc.killedEnemy, 0);
        EXPECT_EQ(gc.bulletLeft, gc.totalBullet);
        // fixture::straight gives each segment two nodes, so a normal course has 8 and a boss
        // course 4.
        EXPECT_EQ(gc.nodeList.size(), 2 * course().size());
        EXPECT_FALSE(gc.isStartGame);
        EXPECT_TRUE(gc.playerController);
        EXPECT_EQ(game::GameConstant::getCurrentLevel(), c.stored)
            << "assembly never writes the stored level";
    }
}

TEST_F(LevelAssembly, BeyondTheTenthWorldKeepsTheScenesListsAndPlacesNoDecoration) {
    // The eleventh background makes world 10 valid, so 230 no longer wraps. There is no
    // "world11Templates", which leaves the scene's own worldTemplates in use.
    Json fields = tenWorlds(11);
    writeTemplate("scene/Start", fixture::straight("SceneStart"));
    writeTemplate("scene/End", fixture::straight("SceneEnd"));
    writeTemplate("scene/Middle", fixture::straight("SceneMiddle"));
    fields["worldTemplates"] = {"scene/Start", "scene/End", "scene/Middle"};
    writeScene(fields);
    GameController& gc = play(230);  // world 10 exists: 11 backgrounds
    EXPECT_EQ(gc.currentLevel, 230);
    EXPECT_EQ(course(), (std::vector<std::string>{"SceneStart", "SceneMiddle", "SceneMiddle", "SceneEnd"}));
    EXPECT_FALSE(gc.currentBgObject);
    // "unset" is the sprite the fixture's scene starts with, so finding it shows that the icon
    // wasn't touched.
    EXPECT_EQ(sprite("MapIcon"), "unset");
    EXPECT_EQ(world->find("Background")->get<engine::SpriteRenderer>()->sprite, "bg10");
}

TEST_F(LevelAssembly, ThreeTemplatesBuildStartMiddleMiddleEndChainedOnTheirEndPoints) {
    // The end points differ in both axes so that a chaining mistake in either one shows. From (-9,
    // -1.1) the first middle lands at (-6, -0.6), the second at (-2, -1.1) and the end segment at
    // (2, -1.6).
    writeTemplate("t/Start", fixture::segment("Start", {{1, 0}}, {3, 0.5f}));
    writeTemplate("t/End", fixture::segment("End", {{1, 0}, {2, 0}}, {3, 0}));
    writeTemplate("t/Middle", fixture::segment("Middle", {{1, 1}}, {4, -0.5f}));
    writeTemplate("t/Deco", {{"name", "Deco"}});
    writeScene({{"world1Templates", {"t/Start", "t/End", "t/Middle"}},
                {"bossWorld1Templates", {"t/Middle"}},
                {"world1BackgroundTemplates", {"t/Deco"}}});
    for (int attempt = 0; attempt < 5; ++attempt) {
        GameController& gc = play(1);
        ASSERT_EQ(course(), (std::vector<std::string>{"Start", "Middle", "Middle", "End"}));
        engine::Vec3 expected = GameController::kCourseOrigin;
        for (const auto& segment : gc.nodeContainerObjecs) {
            EXPECT_EQ(segment->position(), expected) << segment->name();
            EXPECT_EQ(segment->parent(), world->find("MapObjects"));
            // The end point's position already includes its segment's offset, so it is directly
            // the place where the next segment must start.
            expected = segment->get<game::NodeContainer>()->endPoint->position();
        }
        std::vector<std::string> nodes;
        for (const auto& n : gc.nodeList) nodes.push_back(n->entity().name());
        EXPECT_EQ(nodes,
                  (std::vector<std::string>{"Start.N0", "Middle.N0", "Middle.N0", "End.N0", "End.N1"}));
        // Node 1 is the first middle's node: course origin plus the start's end point plus its
        // local (1, 1), about (-5, 0.4).
        EXPECT_EQ(gc.nodeList[1]->entity().position(), engine::Vec3(-9 + 3 + 1, -1.1f + 0.5f + 1, 0));
    }
}

TEST_F(LevelAssembly, MarkersGetEnemiesOnNormalLevelsAndOnlyTheBossOnBossLevels) {
    writeTemplate("t/Start", fixture::straight("Start", {{"EnemySpawnPos", 1, 0}, {"BossSpawnPos", 2, 0}}));
    writeTemplate("t/End", fixture::straight("End", {{"EnemySpawnPosRight", 3, 1}}));
    writeTemplate("t/Middle", fixture::straight("Middle"));
    writeTemplate("t/Arena", fixture::straight("Arena", {{"BossSpawnPos", 4, 0}}));
    writeTemplate("t/Deco", {{"name", "Deco"}});
    writeTemplate("e/Left", {{"name", "EnemyLeft"}, {"tag", "Enemy"}});
    writeTemplate("e/Right", {{"name", "EnemyRight"}, {"tag", "Enemy"}});
    writeTemplate("e/Boss", {{"name", "BossEnemy"}});
    // Holds markers of both kinds, so the same start segment shows which ones a normal level and a
    // boss level use. Its entity is still named "Start".
    writeTemplate("t/StartWithTwo",
                  fixture::straight(
                      "Start", {{"EnemySpawnPos", 1, 0}, {"EnemySpawnPos", 2, 0}, {"BossSpawnPos", 2, 0}}));
    Json fields = {{"world1Templates", {"t/StartWithTwo", "t/End", "t/Middle"}},
                   {"bossWorld1Templates", {"t/Arena"}},
                   {"world1BackgroundTemplates", {"t/Deco"}},
                   {"enemyTemplates", {"e/Left"}},
                   {"enemyFaceRightTemplates", {"e/Right"}},
                   {"bossTemplates", {"e/Boss"}}};
    writeScene(fields);

    // Searches just the direct children of MapObjects, where spawned enemies are expected, and
    // finds MapObjects anew at each call, so it sees the scene loaded last.
    auto named = [&](const std::string& name) {
        std::vector<engine::Entity*> out;
        for (engine::Entity* e : world->find("MapObjects")->children())
            if (e->name() == name) out.push_back(e);
        return out;
    };

    play(1);
    auto left = named("EnemyLeft");
    auto right = named("EnemyRight");
    ASSERT_EQ(left.size(), 2u);
    ASSERT_EQ(right.size(), 1u);
    // Marker offsets 1 and 2 from the start at x = -9 give -8 and -7; the enemies come in marker
    // order.
    EXPECT_EQ(left[0]->position(), engine::Vec3(-8, -1.1f, 0));
    EXPECT_EQ(left[1]->position(), engine::Vec3(-7, -1.1f, 0));
    // Taken from the marker's parent, since the end segment's place depends on the chain: three
    // segments of 5 units put it at x = 6, and the enemy at x = 9.
    engine::Vec3 endOrigin = world->findWithTag("EnemySpawnPosRight")->parent()->position();
    EXPECT_EQ(right[0]->position(), endOrigin + engine::Vec3(3, 1, 0));
    EXPECT_TRUE(named("BossEnemy").empty());

    play(11);
    EXPECT_TRUE(named("EnemyLeft").empty()) << "a boss level ignores the start segment's enemy markers";
    auto bosses = named("BossEnemy");
    ASSERT_EQ(bosses.size(), 2u) << "one per BossSpawnPos marker: the start's and the arena's";
    // The arena starts where the 5-unit start ends, at x = -4, and its marker adds 4, so this boss
    // stands at x = 0.
    EXPECT_EQ(bosses[1]->position(), engine::Vec3(-9 + 5 + 4, -1.1f, 0));
}

TEST_F(LevelAssembly, BrokenListsAreNamedInTheLogAndNothingCrashes) {
    writeTemplate("t/Start", fixture::straight("Start", {{"EnemySpawnPos", 1, 0}}));
    // A container with neither nodes nor an end point. Used for all three entries, it lets each
    // segment be found, so the missing end point is what gets reported.
    writeTemplate(
        "t/NoEnd",
        {{"name", "NoEnd"}, {"tag", "NodeContainer"}, {"components", {{{"type", "NodeContainer"}}}}});
    struct Case {
        Json fields;
        int level;
        const char* logged;
    };
    // One broken list can cause several messages, so the same fields recur with one expected text
    // per row. With just "t/Start", index 0 serves as the start while the end and middles are
    // missing; its EnemySpawnPos marker brings up the missing enemyTemplates.
    const Case cases[] = {
        {{{"world1Templates", {"t/Start"}}}, 1, "no middle segment to choose from (the list holds 1)"},
        {{{"world1Templates", {"t/Start"}}}, 1, "no template for the end segment"},
        {{{"world1Templates", {"t/Start"}}}, 1, "no background decoration to choose from"},
        {{{"world1Templates", {"t/Start"}}}, 1, "no enemyTemplates to choose from"},
        {{{"world1Templates", {"t/Start"}}}, 11, "no boss arena to choose from"},
        {{{"world1Templates", Json::array()}}, 1, "no template for the start segment"},
        {{{"world1Templates", Json::array()}}, 1, "the course has no nodes"},
        {{{"world1Templates", {"t/NoEnd", "t/NoEnd", "t/NoEnd"}}}, 1, "segment 'NoEnd' has no end point"},
        {{{"bgList", Json::array()}, {"world1Templates", {"t/Start"}}}, 1, "bgList is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        writeScene(c.fields);
        // Opened before play(), because assembly logs while the scene loads, and new for each row,
        // so an earlier row's message can't satisfy this one.
        engine::LogCapture log;
        GameController& gc = play(c.level);
        EXPECT_TRUE(log.contains(c.logged));
        // Starting and stepping the broken course has no expectation of its own; the check is that
        // these calls get through without a crash.
        gc.startGame();
        frames(3);
    }
}

}  // namespace
