// The executable's save when the game is killed or started twice: a second copy is refused on a data folder
// that a first one holds (a run that only reads is not), kills at the moment a level is won find that win
// stored whole or not at all, and kills at random moments of an autoplay (the short form of
// scripts/crash-campaign) leave an intact save that never goes back.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "e2e/SlowshotRun.h"

extern char** environ;

namespace {

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

/// Runs scripts/crash-campaign on the built executable; its figures (the last line of its output). Fails
/// the test with the script's own message when a check failed.
nlohmann::json campaign(const std::string& args) {
    e2e::TempDir io("campaign");
    std::string command = "python3 " + quoted(SLOWSHOT_SOURCE_DIR "/scripts/crash-campaign") +
                          " --quiet --exe " + quoted(SLOWSHOT_EXE) + " " + args + " >" + quoted(io / "out") +
                          " 2>" + quoted(io / "err");
    int status = std::system(command.c_str());
    std::string out = e2e::readFile(io / "out"), err = e2e::readFile(io / "err");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    nlohmann::json figures = nlohmann::json::parse(out, nullptr, false);
    EXPECT_FALSE(figures.is_discarded()) << out << err;
    return figures;
}

}  // namespace

TEST(SaveUnderKill, ASecondCopyOnOneDataFolderIsRefusedWhileTheFirstRuns) {
    e2e::TempDir data("second-copy");
    std::vector<std::string> args = {SLOWSHOT_EXE, "--headless", "--autoplay", "--levels",
                                     "1000",       "--data-dir", data.path()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t first = 0;
    ASSERT_EQ(posix_spawn(&first, SLOWSHOT_EXE, nullptr, nullptr, argv.data(), environ), 0);
    // The first copy holds the folder once its id is in the lock file.
    std::string holder;
    for (int i = 0; i < 1000 && holder != std::to_string(first) + "\n"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        holder = e2e::readFile(data / "slowshot.lock");
    }
    ASSERT_EQ(holder, std::to_string(first) + "\n");

    e2e::RunResult second =
        e2e::runSlowshot({"--headless", "--autoplay", "--levels", "1", "--data-dir", data.path()});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(
        second.err.find("data folder '" + data.path() + "' is in use by another copy of the game (process " +
                        std::to_string(first) + ")"),
        std::string::npos)
        << second.err;
    EXPECT_EQ(second.err.find("level 1"), std::string::npos) << "the second copy played";

    // A run that only reads may share the folder.
    e2e::RunResult reader = e2e::runSlowshot({"--print-prefs", "--data-dir", data.path()});
    EXPECT_EQ(reader.exitCode, 0) << reader.err;
    EXPECT_NE(reader.out.find("{"), std::string::npos) << reader.out;

    // A killed first copy leaves the folder free.
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    e2e::RunResult after =
        e2e::runSlowshot({"--headless", "--autoplay", "--levels", "1", "--data-dir", data.path()});
    EXPECT_EQ(after.exitCode, 0) << after.err;
}

// Killed as soon as a level's WinLevel line appears (about when the win is committed) or a few milliseconds
// later: the save equals a copy of it that played the same seed, before that win or after it.
TEST(SaveUnderKill, KilledAsALevelIsWonTheSaveHoldsThatWinWholeOrNotAtAll) {
    nlohmann::json figures = campaign("--at-level-end --kills 12 --seed 7");
    EXPECT_EQ(figures.value("kills", 0), 12);
    EXPECT_EQ(figures.value("storedBeforeTheWin", 0) + figures.value("storedAfterTheWin", 0), 12);
    RecordProperty("storedBeforeTheWin", figures.value("storedBeforeTheWin", 0));
    RecordProperty("storedAfterTheWin", figures.value("storedAfterTheWin", 0));
}

TEST(SaveUnderKill, RandomKillsDuringAnAutoplayLeaveAnIntactSaveThatNeverGoesBack) {
    nlohmann::json figures = campaign("--kills 20 --seed 11");
    EXPECT_EQ(figures.value("kills", 0), 20);
    EXPECT_GT(figures.value("levelsWon", 0), 0);
    RecordProperty("levelsWon", figures.value("levelsWon", 0));
}
