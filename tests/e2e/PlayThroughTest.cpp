// The game as a whole: the built-in player plays headless on a fresh save, and what it leaves behind —
// the report, the save, the analytics lines, the log — must agree with each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e/SlowshotRun.h"

namespace {

using e2e::readFile;
using e2e::runSlowshot;
using e2e::TempDir;
using Json = nlohmann::json;

// One autoplayed headless run; the report as JSON (null when the run wrote none).
Json autoplay(const TempDir& data, int levels, const std::string& seed, std::vector<std::string> extra = {},
              e2e::RunResult* result = nullptr) {
    std::vector<std::string> args = {
        "--headless", "--autoplay", "--data-dir",           data.path(), "--seed",
        seed,         "--levels",   std::to_string(levels), "--report",  data / "report.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    e2e::RunResult r = runSlowshot(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (result) *result = r;
    std::string text = readFile(data / "report.json");
    return text.empty() ? Json() : Json::parse(text, nullptr, false);
}

Json storedPrefs(const TempDir& data) {
    e2e::RunResult r = runSlowshot({"--print-prefs", "--data-dir", data.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Json::parse(r.out, nullptr, false);
}

std::vector<Json> analyticsLines(const TempDir& data) {
    std::vector<Json> lines;
    std::istringstream in(readFile(data / "analytics.jsonl"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(Json::parse(line, nullptr, false));
    return lines;
}

// Thirty attempts from a fresh save with one seed: the money is the pay of the won attempts' kills, the
// analytics have one line per attempt, and the levels follow the outcomes (a win moves on, a loss retries).
// Returns the number of attempts won.
int thirtyAttemptsFromAFreshSave(const std::string& seed) {
    SCOPED_TRACE("seed " + seed);
    TempDir data;
    e2e::RunResult run;
    Json report = autoplay(data, 30, seed, {}, &run);
    if (!report.is_array() || report.size() != 30u) {
        ADD_FAILURE() << "no report of 30 attempts: " << run.err;
        return 0;
    }
    int wins = 0, paidKills = 0, expectedLevel = 1;
    std::vector<Json> events = analyticsLines(data);
    EXPECT_EQ(events.size(), 30u);
    for (size_t i = 0; i < report.size() && i < events.size(); ++i) {
        const Json& a = report[i];
        SCOPED_TRACE("attempt " + std::to_string(i + 1));
        int level = a["level"].get<int>();
        EXPECT_EQ(level, expectedLevel);
        EXPECT_EQ(a["world"].get<int>(), level / 23);
        EXPECT_EQ(a["boss"].get<bool>(), level % 11 == 0);
        EXPECT_GT(a["frames"].get<long long>(), 0);
        EXPECT_GT(a["gameSeconds"].get<double>(), 0.0);
        EXPECT_GE(a["kills"].get<int>(), 0);
        EXPECT_GE(a["shots"].get<int>(), 0);
        bool won = a["result"] == "win";
        EXPECT_TRUE(won || a["result"] == "lose");
        std::string name = (won ? "WinLevel" : "LoseLevel") + std::to_string(level);
        EXPECT_EQ(events[i]["event"], name);
        EXPECT_EQ(events[i]["param"], "level");
        EXPECT_EQ(events[i]["value"], level);
        if (won) {
            ++wins;
            paidKills += a["kills"].get<int>();
            ++expectedLevel;
        }
    }
    std::printf("autoplayer, seed %s: %d of 30 attempts won\n", seed.c_str(), wins);

    Json prefs = storedPrefs(data);
    EXPECT_EQ(prefs.value("money", 0), 10 * paidKills);
    EXPECT_EQ(prefs.value("currentLevel", 1), expectedLevel);
    // The progress line: one per attempt, with the wins so far.
    EXPECT_NE(run.err.find("attempt 30/30"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("wins so far " + std::to_string(wins)), std::string::npos);
    return wins;
}

// A careful player wins at least 80 % of thirty attempts from a fresh save, whichever segments the seed
// brings up. One test per seed, so that the runs go side by side.
class ThirtyAttempts : public ::testing::TestWithParam<const char*> {};

TEST_P(ThirtyAttempts, FromAFreshSave) {
    EXPECT_GE(thirtyAttemptsFromAFreshSave(GetParam()), 24)
        << "seed " << GetParam() << ": fewer than 80 % won";
}

INSTANTIATE_TEST_SUITE_P(Seeds, ThirtyAttempts, ::testing::Values("20261223", "1", "2", "3", "4"),
                         [](const auto& p) { return std::string("seed") + p.param; });

// Later worlds bring more enemies per segment: thirty attempts from the first level of world 5 and of
// world 9 are won as often as the first levels are.
class LaterWorlds : public ::testing::TestWithParam<const char*> {};

TEST_P(LaterWorlds, AreWonAsOften) {
    const char* level = GetParam();
    TempDir data;
    e2e::RunResult run;
    Json report = autoplay(data, 30, "7", {"--level", level}, &run);
    ASSERT_TRUE(report.is_array() && report.size() == 30u) << run.err;
    int wins = 0;
    for (const Json& a : report) wins += a["result"] == "win";
    std::printf("autoplayer from level %s: %d of 30 attempts won\n", level, wins);
    EXPECT_GE(wins, 24);
}

INSTANTIATE_TEST_SUITE_P(FirstLevels, LaterWorlds, ::testing::Values("92", "184"),
                         [](const auto& p) { return std::string("level") + p.param; });

TEST(PlayThrough, ABossLevelIsWon) {
    TempDir data;
    Json report = autoplay(data, 1, "7", {"--level", "11"});
    ASSERT_TRUE(report.is_array());
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0]["level"], 11);
    EXPECT_EQ(report[0]["boss"], true);
    EXPECT_EQ(report[0]["result"], "win");
    EXPECT_GE(report[0]["kills"].get<int>(), 1);  // the boss
}

// Without bullets in the magazine the player cannot stop the enemies' return fire: the level is lost, the
// lose panel's retry plays the same level again, and the save stays on it.
TEST(PlayThrough, ALossIsRetriedOnTheSameLevel) {
    TempDir data;
    std::string content = data / "content";
    std::filesystem::copy(SLOWSHOT_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    // The magazine size is the scene controller's, in the part of the scene that the level generator writes.
    std::string coursePath = content + "/scenes/MainGame/Course.json";
    Json course = Json::parse(readFile(coursePath));
    ASSERT_TRUE(course.contains("totalBullet")) << "no magazine size in " << coursePath;
    course["totalBullet"] = 0;
    std::ofstream(coursePath) << course.dump(1);

    Json report = autoplay(data, 2, "3", {"--content", content, "--level", "4"});
    ASSERT_TRUE(report.is_array());
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0]["result"], "lose");
    EXPECT_EQ(report[0]["shots"], 0);
    EXPECT_EQ(report[1]["level"], report[0]["level"]);
    EXPECT_EQ(storedPrefs(data).value("currentLevel", 0), 4);
    std::vector<Json> events = analyticsLines(data);
    ASSERT_GE(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "LoseLevel4");
}

TEST(PlayThrough, TheSameSeedGivesTheSameReport) {
    TempDir first, second;
    Json a = autoplay(first, 4, "99");
    Json b = autoplay(second, 4, "99");
    ASSERT_TRUE(a.is_array());
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(readFile(first / "report.json"), readFile(second / "report.json"));
}

// The player that plays as a person does draws its reactions from the run's seed: the same seed replays the
// same run, and it plays the levels through as the perfect player does.
TEST(PlayThrough, TheHumanPlayerReplaysItsSeed) {
    TempDir first, second;
    Json a = autoplay(first, 4, "99", {"--autoplay=human"});
    Json b = autoplay(second, 4, "99", {"--autoplay=human"});
    ASSERT_TRUE(a.is_array());
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(readFile(first / "report.json"), readFile(second / "report.json"));
    int shots = 0;
    for (const Json& attempt : a) shots += attempt["shots"].get<int>();
    EXPECT_GT(shots, 0) << "it never fired";
}

TEST(CommandLine, ABadFlagGivesExitTwoAndTheUsage) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--no-such-flag"},
                                          {"--autoplay=foo"},
                                          {"--levels", "many"},
                                          {"--levels"},
                                          {"--seed", "-1x"},
                                          {"--headless"}}) {
        e2e::RunResult r = runSlowshot(args);
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(args[0]), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--autoplay"), std::string::npos) << "no usage text: " << r.err;
    }
}

// Headless without the built-in player is legitimate for a picture: the home menu as a player first sees
// it, the file's path printed.
TEST(CommandLine, AHeadlessScreenshotWithoutThePlayerShowsTheHomeMenu) {
    TempDir data;
    std::string picture = data / "home.png";
    e2e::RunResult r =
        runSlowshot({"--headless", "--data-dir", data.path(), "--screenshot", picture, "--at-frame", "30"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, picture + "\n");
    std::string png = readFile(picture);
    ASSERT_GT(png.size(), 24u) << "no picture at " << picture;
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto bigEndian = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(bigEndian(16), 1280);  // the header's width and height
    EXPECT_EQ(bigEndian(20), 720);
    EXPECT_EQ(storedPrefs(data).value("currentLevel", 1), 1) << "nobody played";
}

TEST(Save, ACorruptPrefsDbGivesAFreshSaveAndALogLine) {
    TempDir data;
    std::ofstream(data / "prefs.db") << std::string(4096, 'x');
    Json report = autoplay(data, 1, "5");
    ASSERT_TRUE(report.is_array());
    EXPECT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0]["level"], 1);
    std::string log = readFile(data / "slowshot.log");
    EXPECT_NE(log.find("prefs.db"), std::string::npos) << log.substr(0, 2000);
    bool keptAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
        keptAside |= entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0;
    EXPECT_TRUE(keptAside) << "the broken save was not kept aside";
}

}  // namespace
