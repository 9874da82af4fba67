/*
 * Runs the event logger against real files in temporary directories and parses every line back as
 * JSON, so a torn or malformed line throws instead of passing unnoticed. Two records of the same
 * events are compared: the lines on disk, which outlive a logger, and the in-memory list, which
 * starts empty with each logger object. Failures the logger is expected to survive must also be
 * reported once, which a LogCapture counts.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::Analytics;

namespace {

// A missing file gives an empty vector, because the first getline fails. A final newline adds no
// extra entry, but a blank line in the middle would throw in the parser.
std::vector<nlohmann::json> readLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

}  // namespace

TEST(Analytics, EachEventIsOneJsonLineAppendedAndKeptInMemory) {
    support::TempDir dir("analytics");
    std::string path = dir / "analytics.jsonl";
    // Quotes, a newline, a backslash, a tab and a two-byte UTF-8 character. A newline written
    // unescaped would split the event into two lines, neither of which parses.
    const std::string awkward = "Win \"Level\"\n\\3\t\xC3\xA9";
    { Analytics(path).logEvent("WinLevel3", "level", 3); }
    // The temporary logger above is gone by the end of its statement, so this one opens a file
    // that already holds a line and has to append to it.
    Analytics analytics(path);
    analytics.logEvent(awkward, "le\"vel", -7);

    std::vector<nlohmann::json> lines = readLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "WinLevel3");
    EXPECT_EQ(lines[0]["param"], "level");
    EXPECT_EQ(lines[0]["value"], 3);
    EXPECT_EQ(lines[1]["event"], awkward);
    EXPECT_EQ(lines[1]["param"], "le\"vel");
    EXPECT_EQ(lines[1]["value"], -7);
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    EXPECT_TRUE(std::regex_match(lines[1]["time"].get<std::string>(), iso)) << lines[1]["time"];

    ASSERT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(analytics.events()[0].name, awkward);
    // Both records must carry the same timestamp string; reading the clock separately for each
    // could differ by a millisecond.
    EXPECT_EQ(analytics.events()[0].time, lines[1]["time"]);
}

// Past its bound the file becomes analytics.jsonl.1 and a fresh one starts: every line of both is a whole
// event, and together they end with the latest events in order.
TEST(Analytics, TheFileRotatesAtItsBoundWithoutTearingALine) {
    support::TempDir dir("analytics");
    std::string path = dir / "analytics.jsonl";
    // A line takes roughly 80 bytes, so about four fit and thirty events force several rotations.
    constexpr std::uintmax_t kBound = 400;
    {
        Analytics analytics(path, kBound);
        for (int level = 1; level <= 30; ++level)
            analytics.logEvent("WinLevel" + std::to_string(level), "level", level);
        EXPECT_EQ(analytics.events().size(), 30u) << "memory keeps every event";
    }
    // The rotated file holds the older lines, so it is read first to keep the combined list in
    // order.
    std::vector<nlohmann::json> kept = readLines(path + ".1");
    ASSERT_FALSE(kept.empty());
    for (nlohmann::json& line : readLines(path)) kept.push_back(line);
    EXPECT_LE(fs::file_size(path), kBound);
    EXPECT_LE(fs::file_size(path + ".1"), kBound);
    ASSERT_GE(kept.size(), 4u);
    // The newest event must be 30, so the count fixes where the list starts: with six lines kept,
    // first is 31 - 6 = 25 and the levels must run from 25 to 30 without a gap.
    int first = 31 - static_cast<int>(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        int level = first + static_cast<int>(i);
        EXPECT_EQ(kept[i]["event"], "WinLevel" + std::to_string(level));
        EXPECT_EQ(kept[i]["value"], level);
    }
    // Only the current file and one predecessor may remain, however many rotations took place.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(Analytics, AFileThatCannotBeOpenedIsLoggedOnceAndEventsStayInMemory) {
    engine::LogCapture log;
    Analytics analytics("/nonexistent-dir/analytics.jsonl");
    analytics.logEvent("Spin", "spin", 1);
    analytics.logEvent("Spin", "spin", 2);
    EXPECT_EQ(log.count("/nonexistent-dir/analytics.jsonl"), 1);
    ASSERT_EQ(analytics.events().size(), 2u);
    EXPECT_EQ(analytics.events()[1].value, 2);
}

TEST(Analytics, ATornLastLineIsRemovedWhenTheFileIsOpenedAgain) {
    support::TempDir dir("analytics");
    std::string path = dir / "analytics.jsonl";
    const std::string whole = "{\"event\":\"WinLevel1\",\"param\":\"level\",\"value\":1,\"time\":\"t\"}\n";
    // wholeLines is how many lines must survive the reopening; the file then holds one more, the
    // event logged afterwards.
    const struct {
        const char* name;
        std::string content;
        size_t wholeLines;
        bool warns;
    } cases[] = {
        {"torn after whole lines", whole + whole + "{\"event\":\"Win", 2, true},
        {"nothing but a torn line", std::string(10000, 'x'), 0, true},
        {"torn line longer than a read", whole + std::string(9000, 'x'), 1, true},
        {"whole lines", whole + whole, 2, false},
        {"empty", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is a temporary, so the content is flushed and the file closed before the
        // logger opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        engine::LogCapture log;
        Analytics(path).logEvent("Spin", "spin", 1);
        std::vector<nlohmann::json> lines = readLines(path);  // throws on a line that does not parse
        ASSERT_EQ(lines.size(), c.wholeLines + 1);
        EXPECT_EQ(lines.back()["event"], "Spin");
        EXPECT_EQ(log.count("torn line"), c.warns ? 1 : 0);
    }
}

// A full disk, played by a file size limit in a child process: the write that does not fit leaves no part
// of its line, it is said once, and events reach the file again once there is room.
TEST(Analytics, AFullDiskTearsNoLineAndLoggingResumesWhenThereIsRoom) {
    support::TempDir dir("analytics");
    std::string path = dir / "analytics.jsonl";
    { Analytics(path).logEvent("First", "n", 0); }
    std::uintmax_t firstLine = fs::file_size(path);
    // The size limit and the ignored signal apply per process, so a child keeps them away from the
    // other tests.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // past the limit a write fails instead of killing the process
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        rlimit tight = limit;
        // Only the soft limit drops, so it can be raised again later. If the first line is 70
        // bytes the limit is 105, and a "Full" line, one byte shorter than the first, cannot fit
        // in the 35 left.
        tight.rlim_cur = firstLine + firstLine / 2;  // room for half a line more
        setrlimit(RLIMIT_FSIZE, &tight);
        engine::LogCapture log;
        Analytics analytics(path);
        for (int n = 1; n <= 5; ++n) analytics.logEvent("Full", "n", n);
        setrlimit(RLIMIT_FSIZE, &limit);
        analytics.logEvent("Room", "n", 6);
        bool said = log.count("analytics: writing") == 1 && log.count("takes events again") == 1;
        // A failed expectation in the child would not reach the parent, so the exit code carries
        // the verdict. _exit also skips destructors, leaving the temporary directory to the
        // parent.
        _exit(said && analytics.events().size() == 6 ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "one line for the failure, one for the recovery, every event in memory";
    std::vector<nlohmann::json> lines = readLines(path);
    // The five events that failed stay in memory only; they are not written later when room
    // returns.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "First");
    EXPECT_EQ(lines[1]["event"], "Room");
}
