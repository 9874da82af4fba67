// Flags: every valid form parses, every bad one names the flag that is wrong.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using app::parseCommandLine;

TEST(CommandLineTest, ValidFlagsParse) {
    auto r = parseCommandLine({"--headless", "--autoplay", "--levels", "30", "--seed", "7", "--level", "11",
                               "--data-dir", "/tmp/x", "--report", "r.json", "--screenshot", "s.png",
                               "--at-frame", "5"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->headless);
    EXPECT_TRUE(r.options->autoplay);
    EXPECT_EQ(r.options->levels, 30);
    EXPECT_EQ(r.options->seed, 7u);
    EXPECT_EQ(r.options->level, 11);
    EXPECT_EQ(r.options->dataDir, "/tmp/x");
    EXPECT_EQ(r.options->atFrame, 5);
    EXPECT_FALSE(r.options->humanPlayer) << "--autoplay alone is the perfect player";
    auto human = parseCommandLine({"--headless", "--autoplay=human", "--levels", "3"});
    ASSERT_TRUE(human.options) << human.error;
    EXPECT_TRUE(human.options->autoplay) << "the human player is a built-in player: it starts the levels";
    EXPECT_TRUE(human.options->humanPlayer);
    auto render = parseCommandLine({"--render-level", "3", "--out", "c.png"});
    ASSERT_TRUE(render.options);
    EXPECT_EQ(render.options->renderLevel, 3);
}

TEST(CommandLineTest, BadFlagsAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--fast"}, "unknown option '--fast'"},
        {{"--autoplay=foo"}, "--autoplay=foo: no such player; --autoplay plays perfectly, --autoplay=human"},
        {{"--autoplay="}, "--autoplay=: no such player"},
        {{"--autoplay=Human"}, "--autoplay=Human: no such player"},
        {{"--autoplay", "human"}, "unknown option 'human'"},
        {{"--levels"}, "--levels needs a value"},
        {{"--levels", "0"}, "--levels expects a whole number of at least 1, got '0'"},
        {{"--levels", "3x"}, "--levels expects a whole number"},
        {{"--seed", "-1"}, "--seed expects a non-negative whole number"},
        {{"--at-frame", "4"}, "--at-frame needs --screenshot"},
        {{"--render-level", "2"}, "--render-level needs --out FILE"},
        {{"--out", "x.png"}, "--out needs --render-level"},
        {{"--data-dir", ""}, "--data-dir needs a non-empty value"},
        // A whole number too big for the flag is out of range, not "not a number".
        {{"--levels", "2147483648"}, "--levels 2147483648 is out of range: at most 2147483647"},
        {{"--levels", "99999999999999999999"}, "--levels 99999999999999999999 is out of range"},
        {{"--levels", "-99999999999999999999"}, "--levels expects a whole number of at least 1"},
        {{"--level", "2147483648"}, "--level 2147483648 is out of range"},
        {{"--render-level", "2147483648", "--out", "c.png"}, "--render-level 2147483648 is out of range"},
        {{"--seed", "18446744073709551616"},
         "--seed 18446744073709551616 is out of range: at most 18446744073709551615"},
        // A screenshot of a frame past the headless limit would never come.
        {{"--screenshot", "s.png", "--at-frame", "36001"}, "--at-frame 36001 is out of range: at most 36000"},
        {{"--screenshot", "s.png", "--at-frame", "2147483647"}, "--at-frame 2147483647 is out of range"},
        // A forgotten value must not swallow the next flag (a data folder named "--headless").
        {{"--data-dir", "--headless"}, "--data-dir needs a value, but '--headless' is a flag"},
        {{"--report", "--autoplay", "--headless"}, "--report needs a value, but '--autoplay' is a flag"},
        {{"--levels", "--seed", "3"}, "--levels needs a value, but '--seed' is a flag"},
        {{"--out", "--x", "--render-level", "1"}, "--out needs a value, but '--x' is a flag"},
    };
    for (const Case& c : cases) {
        auto r = parseCommandLine(c.args);
        EXPECT_FALSE(r.options) << c.args[0];
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    EXPECT_NE(app::usage().find("--validate-content"), std::string::npos);
    EXPECT_NE(app::usage().find("--autoplay=human"), std::string::npos);
}

// The edges of every range are accepted, and a value that only looks like a flag can still be given.
TEST(CommandLineTest, RangeEdgesAndDashedValuesParse) {
    auto r =
        parseCommandLine({"--levels", "2147483647", "--level", "2147483647", "--seed", "18446744073709551615",
                          "--screenshot", "./--s.png", "--at-frame", "36000", "--data-dir", "-d"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->levels, 2147483647);
    EXPECT_EQ(r.options->seed, 18446744073709551615ull);
    EXPECT_EQ(r.options->atFrame, app::kHeadlessFrameLimit);
    EXPECT_EQ(r.options->screenshotFile, "./--s.png");
    EXPECT_EQ(r.options->dataDir, "-d");
}

// A headless run has no one at the screen: it needs the built-in player or a picture to save (of the home
// menu when nobody plays), or it is one of the modes that print and exit.
TEST(CommandLineTest, AHeadlessRunNeedsSomethingToDo) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  ///< empty: valid
    };
    const Case cases[] = {
        {{"--headless"}, "--headless has nothing to do: add --autoplay to play levels, or --screenshot FILE"},
        {{"--headless", "--report", "r.json"}, "--headless has nothing to do"},
        {{"--headless", "--debug-overlay", "--seed", "3"}, "--headless has nothing to do"},
        {{"--headless", "--levels", "3"}, "--levels needs --autoplay with --headless"},
        {{"--headless", "--screenshot", "s.png", "--levels", "1"},
         "--levels needs --autoplay with --headless"},
        {{"--headless", "--autoplay"}, ""},
        {{"--headless", "--autoplay", "--levels", "3", "--report", "r.json"}, ""},
        {{"--headless", "--screenshot", "home.png"}, ""},
        {{"--headless", "--screenshot", "home.png", "--at-frame", "90", "--report", "r.json"}, ""},
        {{"--headless", "--print-prefs"}, ""},
        {{"--headless", "--validate-content"}, ""},
        {{"--headless", "--render-level", "2", "--out", "c.png"}, ""},
        {{"--headless", "--help"}, ""},
        {{"--levels", "3"}, ""},  // in a window the player starts the levels
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        auto r = parseCommandLine(c.args);
        if (*c.error) {
            EXPECT_FALSE(r.options);
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        } else {
            ASSERT_TRUE(r.options) << r.error;
            EXPECT_EQ(app::checkOptions(*r.options), "");
        }
    }
    EXPECT_EQ(parseCommandLine({"--headless", "--screenshot", "s.png"}).options->atFrame, 1);
    EXPECT_NE(app::usage().find("frame N (default 1, the first; at most 36000"), std::string::npos)
        << app::usage();
}
