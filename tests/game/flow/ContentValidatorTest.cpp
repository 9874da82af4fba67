// Content validation: the shipped content is sound, and a broken copy of it has each problem named with
// its file and place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/flow/ContentValidator.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Puts one problem on a line. The result serves as the failure message and as the text the
// broken-copy test searches; an empty list gives an empty string.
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

// googletest builds a new fixture object for each test, so edits stay in that test's own copy and
// the shipped content is left alone.
class BrokenContent : public ::testing::Test {
  protected:
    BrokenContent() {
        fs::copy(SLOWSHOT_CONTENT_DIR, dir, fs::copy_options::recursive);
    }

    // A missing or malformed file makes parse throw, so a renamed template fails the test instead
    // of leaving a breakage out.
    Json read(const std::string& rel) const { return Json::parse(std::ifstream(dir / rel)); }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next read or validation.
    void write(const std::string& rel, const Json& j) const { std::ofstream(dir / rel) << j.dump(1); }
    /// The GameController component of the scene, edited by `edit`.
    template <class F>
    void editController(F edit) const {
        // Works on the scene as it is on disk, so edits still held in memory by a caller must be
        // written first.
        Json scene = read("scenes/MainGame.json");
        for (Json& e : scene["entities"])
            for (Json& c : e["components"])
                if (c["type"] == "GameController") edit(c);
        write("scenes/MainGame.json", scene);
    }

    // Must stay declared before `dir`, whose initializer uses its path; the constructor body then
    // finds both ready.
    support::TempDir temp{"broken-content"};
    fs::path dir = fs::path(temp.path()) / "content";
};

TEST_F(BrokenContent, EveryProblemIsNamedWithItsPlace) {
    Json scene = read("scenes/MainGame.json");
    auto& entities = scene["entities"];
    for (size_t i = 0; i < entities.size(); ++i)
        if (entities[i]["name"] == "MapObjects") {
            entities.erase(i);
            break;
        }
    for (Json& e : entities)
        if (e["name"] == "Player") {
            // The copy is taken before the erase. Putting it back at the end changes just the
            // component order, which is the rule under test.
            Json skeleton = e["components"][0];
            e["components"].erase(0);
            e["components"].push_back(skeleton);
        }
    // Written before editController reads the file again; in the other order this older copy would
    // overwrite the controller's edits.
    write("scenes/MainGame.json", scene);
    editController([](Json& c) {
        // Two entries leave a start and an end but no middle, hence "holds 2" in the expected
        // text.
        c["world3Templates"] = Json::array({c["world3Templates"][0], c["world3Templates"][1]});
        c["bgList"][4] = "Background Nowhere";
    });

    Json first = read("templates/world1/Slide.json");
    first["components"][0]["nodeList"] = Json::array();
    write("templates/world1/Slide.json", first);
    Json second = read("templates/world2/Pit.json");
    // Removes the key itself, unlike the node list above, which stays present but empty.
    second["components"][0].erase("endPoint");
    write("templates/world2/Pit.json", second);
    Json arena = read("templates/world5/BossYard.json");
    for (Json& child : arena["children"])
        if (child.contains("components") && child["components"][0]["type"] == "Node")
            child["components"][0].erase("isRepeat");
    write("templates/world5/BossYard.json", arena);
    Json tower = read("templates/world6/Tower.json");
    // The default "" lets components without an actionType pass through the comparison without an
    // exception.
    for (Json& child : tower["children"])
        if (child.contains("components") && child["components"][0].value("actionType", "") == "START_SHOOT")
            child["components"][0]["actionTime"] = 0;
    write("templates/world6/Tower.json", tower);
    Json enemy = read("templates/enemies/EnemyRight.json");
    enemy["children"].erase(0);
    write("templates/enemies/EnemyRight.json", enemy);

    std::string player3;
    {
        // The inner scope closes the input before the same path is opened for writing.
        std::ifstream in(dir / "skeletons/player3.json");
        player3.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Both names are 7 characters with their quotes, and the new one doesn't contain the old, so
    // the search runs out and the loop ends.
    for (size_t at; (at = player3.find("\"hand2\"")) != std::string::npos;)
        player3.replace(at, 7, "\"hand9\"");
    std::ofstream(dir / "skeletons/player3.json") << player3;
    Json player5 = read("skeletons/player5.json");
    player5["animations"].erase("Reload");
    write("skeletons/player5.json", player5);
    fs::remove(dir / "templates/world4/Ramp.json");

    // One call has to report all the breakages together, so validation can't stop at the first
    // problem.
    auto problems = game::ContentValidator::validate({dir.string(), SLOWSHOT_GENERATED_CONTENT_DIR});
    std::string all = describe(problems);
    // Fragments match anywhere in the joined text, in any order, and further problems don't fail
    // the test. Where a child's index isn't fixed here, the place and the message are separate
    // fragments.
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
    };
    for (const char* fragment : expected)
        EXPECT_NE(all.find(fragment), std::string::npos) << fragment << "\n" << all;
}
