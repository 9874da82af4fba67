// Scene parts: objects that take their keys from other files, one file to references, each key one home, and
// problems reported in the part that holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ContentLoader.h"
#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Each test writes scene and part JSON files into a temporary content root, loads the scene Main
// through the engine, and checks either the entities it built or the text of the problems. The
// fixture registers the component type, sets the root and installs content loading before a test
// body runs. After that problems() is the step that loads, so files must be written before it and
// entities looked up after it. An empty result from it means the scene loaded without a problem.
struct Part : Component {
    float speed = 1;
    std::string label;
    Ref<Entity> target;
    static void registerType() {
        TypeBuilder<Part>("Part")
            .field("speed", &Part::speed)
            .field("label", &Part::label)
            .field("target", &Part::target);
    }
};

struct IncludesTest : ::testing::Test {
    // Declaration order matters: root is initialised from temp, and engine, declared last, is
    // destroyed before both.
    support::TempDir temp{"includes"};
    std::filesystem::path root = temp.path();
    Engine engine;
    IncludesTest() {
        Part::registerType();
        // Creates scenes and scenes/Main in one go. An ofstream makes no folders, so without this
        // write() would fail silently.
        std::filesystem::create_directories(root / "scenes/Main");
        engine.resources().setRoots({root.string()});
        installContentLoading(engine);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next load. An existing file is replaced.
    void write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }
    // Every call loads the scene again and may build entities, so keep the result instead of
    // calling twice.
    std::string problems() {
        std::string out;
        for (const ContentError& e : loadSceneFile(engine, "Main")) out += e.text() + "\n";
        return out;
    }
};

TEST_F(IncludesTest, PartsAddKeysAndShareTheScenesReferences) {
    // A whole entity from one part, a component's fields from two more; references run both ways.
    write("scenes/Main/Screen.json",
          R"({"name": "Screen", "id": "screen", "components": [{"type": "Part", "target": "boss"}]})");
    write("scenes/Main/Speed.json", R"({"speed": 4})");
    write("scenes/Main/Label.json", R"({"label": "from a part"})");
    write("scenes/Main.json", R"({"entities": [
        {"name": "Boss", "id": "boss", "components": [
            {"type": "Part", "include": ["scenes/Main/Speed", "scenes/Main/Label"], "target": "screen"}]},
        {"include": "scenes/Main/Screen"}]})");
    // Stops the test here on a problem, before the unchecked find("Boss")-> below could
    // dereference null.
    ASSERT_EQ(problems(), "");
    const Part* boss = engine.find("Boss")->get<Part>();
    const Entity* screen = engine.find("Screen");
    ASSERT_TRUE(screen);
    EXPECT_FLOAT_EQ(boss->speed, 4);
    EXPECT_EQ(boss->label, "from a part");
    EXPECT_EQ(boss->target.get(), screen);
    EXPECT_EQ(screen->get<Part>()->target.get(), engine.find("Boss"));
}

TEST_F(IncludesTest, ALoadAgainReadsWhatChangedInAnyFileOfTheScene) {
    // The scene is kept between loads; a part edited, added or removed since is seen at the next load.
    write("scenes/Main/Speed.json", R"({"speed": 4})");
    write("scenes/Main.json", R"({"entities": [
        {"name": "Boss", "components": [{"type": "Part", "include": ["scenes/Main/Speed", "scenes/Main/Label"]}]}]})");
    // Clears out what an earlier load built, then loads and returns the problems with the boss's
    // speed. The -1 stands for no boss built and differs from the default 1 and from the speeds in
    // the files.
    auto speedAfterLoad = [&] {
        while (Entity* old = engine.find("Boss")) {
            engine.destroy(old);
            engine.step(0);
        }
        // Must come before the lookup, since this call builds the entity.
        std::string said = problems();
        const Entity* boss = engine.find("Boss");
        return std::make_pair(said, boss ? boss->get<Part>()->speed : -1.0f);
    };
    // Label.json does not exist yet. One missing part keeps the entity from being built, although
    // Speed.json is fine.
    EXPECT_EQ(speedAfterLoad(),
              std::make_pair(std::string("scenes/Main.json:/entities/0/components/0/include: no part "
                                         "'scenes/Main/Label' to include\n"),
                             -1.0f));
    write("scenes/Main/Label.json", R"({"label": "now here"})");
    EXPECT_EQ(speedAfterLoad(), std::make_pair(std::string(), 4.0f));
    // The new text is as long as the old, so a comparison of file sizes alone would miss this
    // edit.
    write("scenes/Main/Speed.json", R"({"speed": 7})");
    EXPECT_EQ(speedAfterLoad(), std::make_pair(std::string(), 7.0f));
    // Nothing changed since the last load, and the repeat must give the same entity again.
    EXPECT_EQ(speedAfterLoad(), std::make_pair(std::string(), 7.0f));
}

TEST_F(IncludesTest, EachProblemNamesItsFileAndPlace) {
    struct Case {
        const char* part;
        // Pasted unquoted after the "include" key, so a row can pass a string, a list, a number or
        // further keys. The first row gives "include": "scenes/Main/P", "speed": 3.
        const char* include;
        // Matched as a substring. The last two rows end after the place, which leaves the wording
        // of the message open.
        const char* expected;
    };
    const Case cases[] = {
        {R"({"speed": 2})", R"("scenes/Main/P", "speed": 3)",
         "scenes/Main.json:/entities/0/components/0/speed: 'speed' is set both here and in "
         "scenes/Main/P.json"},
        {R"({"speed": 2})", R"(["scenes/Main/P", "scenes/Main/P2"])",
         "scenes/Main.json:/entities/0/components/0/include: 'speed' is set in both scenes/Main/P.json and "
         "scenes/Main/P2.json"},
        {R"({"speed": 2})", R"("scenes/Main/Nowhere")",
         "scenes/Main.json:/entities/0/components/0/include: no part 'scenes/Main/Nowhere' to include"},
        {R"({"include": "scenes/Main/P"})", R"("scenes/Main/P")",
         "scenes/Main/P.json:/include: part 'scenes/Main/P' includes itself: scenes/Main.json -> "
         "scenes/Main/P.json -> scenes/Main/P.json"},
        {R"([1, 2])", R"("scenes/Main/P")", "scenes/Main/P.json:/: a part is one object, found [1, 2]"},
        {R"({"speed": 2})", R"(7)",
         "scenes/Main.json:/entities/0/components/0/include: \"include\" takes a content path or a list of "
         "them, found 7"},
        // A problem in what a part brought is the part's: its file, its own pointer.
        {R"({"speed": "fast"})", R"("scenes/Main/P")", "scenes/Main/P.json:/speed: "},
        {R"({"target": "nobody"})", R"("scenes/Main/P")", "scenes/Main/P.json:/target: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include);
        write("scenes/Main/P.json", c.part);
        // Rewritten for each row but included only by the second, where its speed collides with
        // the one in P.json.
        write("scenes/Main/P2.json", R"({"speed": 5})");
        write("scenes/Main.json",
              std::string(R"({"entities": [{"name": "A", "components": [{"type": "Part", "include": )") +
                  c.include + "}]}]}");
        // The streamed problems() is evaluated only when the check fails, so a passing row loads
        // once.
        EXPECT_NE(problems().find(c.expected), std::string::npos) << problems();
    }
}

}  // namespace
