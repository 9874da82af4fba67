// The log file: whole lines, bounded, rotated to one old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::Log;

namespace {

std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> folder(const support::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Past the bound the log becomes slowshot.log.1 and a fresh file starts: the folder never holds more than
// the two, neither is over the bound, and together they end with the latest lines, whole and in order.
TEST(LogFile, RotatesAtTheBoundKeepingOneOldFileOfWholeLines) {
    support::TempDir dir("log");
    const std::string path = dir / "slowshot.log";
    constexpr std::uintmax_t kBound = 200;
    Log::setFile(path, kBound);
    for (int i = 0; i < 40; ++i) Log::warning("event number " + std::to_string(i) + " of the run");
    Log::setFile("");

    EXPECT_EQ(folder(dir), (std::vector<std::string>{"slowshot.log", "slowshot.log.1"}));
    EXPECT_LE(fs::file_size(path), kBound);
    EXPECT_LE(fs::file_size(path + ".1"), kBound);
    std::vector<std::string> kept = lines(path + ".1");
    for (const std::string& l : lines(path)) kept.push_back(l);
    ASSERT_GE(kept.size(), 8u) << "the two files hold less than one bound's worth";
    int first = 40 - static_cast<int>(kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i], "[warning] event number " + std::to_string(first + static_cast<int>(i)) + " of the run");

    // Opened again on a file already at its bound (the next start of the game), the first line rotates it.
    std::vector<std::string> before = lines(path);
    Log::setFile(path, fs::file_size(path));
    Log::warning("after the restart");
    Log::setFile("");
    EXPECT_EQ(lines(path + ".1"), before);
    EXPECT_EQ(lines(path), std::vector<std::string>{"[warning] after the restart"});
}

// A line longer than the bound is written whole, in a file of its own.
TEST(LogFile, ALineLongerThanTheBoundIsKeptWhole) {
    support::TempDir dir("log");
    const std::string path = dir / "slowshot.log";
    Log::setFile(path, 64);
    Log::warning("short");
    const std::string longLine(300, 'x');
    Log::warning(longLine);
    Log::warning("after");
    Log::setFile("");
    EXPECT_EQ(lines(path + ".1"), std::vector<std::string>{"[warning] " + longLine});
    EXPECT_EQ(lines(path), std::vector<std::string>{"[warning] after"});
}
