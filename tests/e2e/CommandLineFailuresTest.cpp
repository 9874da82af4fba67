// The executable when what it is given cannot be used: folders it cannot make or enter, files it cannot
// write, values out of range, a stop asked from outside. Each ends with a message and an exit status that
// say so, never an abort, a hang or an exit 0 over an empty file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "e2e/SlowshotRun.h"

namespace {

namespace fs = std::filesystem;
using e2e::readFile;
using e2e::runSlowshot;
using e2e::TempDir;
using Json = nlohmann::json;

std::string joined(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    return line;
}

// The process did not die of a signal or an uncaught exception, and said `message` on stderr.
void expectClearFailure(const e2e::RunResult& r, int exitCode, const std::string& message) {
    EXPECT_EQ(r.exitCode, exitCode) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
}

bool isCharacterDevice(const char* path) {
    struct stat s {};
    return ::stat(path, &s) == 0 && S_ISCHR(s.st_mode);
}

TEST(CommandLineFailuresTest, AFolderThatCannotBeUsedStopsWithOneClearError) {
    TempDir scratch;
    std::string tooLong = scratch / std::string(300, 'n');  // one name longer than any file system takes
    std::ofstream(scratch / "file") << "x";
    fs::create_directories(scratch / "locked");
    fs::permissions(scratch / "locked", fs::perms::none);
    // Root enters any folder: there a locked one is no fault to show.
    std::error_code probe;
    bool lockedStopsUs = !fs::create_directory(scratch / "locked/probe", probe);
    fs::create_directories(scratch / "unsaved/prefs.db");  // a save that SQLite cannot open
    struct Case {
        std::vector<std::string> args;
        std::string message;
        bool skip = false;
    };
    const Case cases[] = {
        {{"--data-dir", tooLong}, "': File name too long (choose another with --data-dir DIR)"},
        {{"--data-dir", tooLong + "/inner"}, "File name too long"},
        {{"--content", tooLong}, "cannot use content folder '" + tooLong + "': File name too long"},
        {{"--data-dir", scratch / "file"}, "cannot use data folder '" + scratch / "file" + "': it is a file"},
        {{"--data-dir", scratch / "file/inner"}, "cannot make it: Not a directory"},
        {{"--content", scratch / "file"},
         "cannot use content folder '" + scratch / "file" + "': it is a file"},
        {{"--content", scratch / "missing"}, "': it does not exist"},
        {{"--data-dir", scratch / "locked/inner"}, "Permission denied", !lockedStopsUs},
        {{"--content", scratch / "locked/inner"}, "Permission denied", !lockedStopsUs},
        // Playing on unsaved would lose every win of the run: it stops as a bad folder does.
        {{"--data-dir", scratch / "unsaved"},
         "stopping: progress could not be saved in '" + scratch / "unsaved"},
    };
    const std::vector<std::string> modes[] = {{"--print-prefs"},
                                              {"--headless", "--autoplay", "--levels", "1"}};
    for (const Case& c : cases) {
        if (c.skip) continue;
        for (const std::vector<std::string>& mode : modes) {
            std::vector<std::string> args = c.args;
            if (args[0] == "--content") args.insert(args.end(), {"--data-dir", scratch / "data"});
            args.insert(args.end(), mode.begin(), mode.end());
            SCOPED_TRACE(joined(args));
            expectClearFailure(runSlowshot(args), 1, c.message);
        }
    }
    fs::permissions(scratch / "locked", fs::perms::owner_all);
}

// Every file the run was asked to write is written whole or the run fails saying which file and why; a
// file there before is left as it was.
TEST(CommandLineFailuresTest, AFailedWriteIsAFailedRun) {
    ASSERT_TRUE(isCharacterDevice("/dev/full")) << "the full-disk cases need /dev/full";
    TempDir scratch;
    std::string data = scratch / "data";
    std::string kept = scratch / "kept";
    std::ofstream(kept) << "old";
    fs::create_directories(kept + ".tmp");  // the new file cannot be made beside it
    fs::create_directories(scratch / "folder");
    const std::function<std::vector<std::string>(const std::string&)> kinds[] = {
        [&](const std::string& f) {
            return std::vector<std::string>{"--headless", "--autoplay", "--levels", "1", "--report", f};
        },
        [&](const std::string& f) {
            return std::vector<std::string>{"--headless", "--screenshot", f};
        },
        [&](const std::string& f) {
            return std::vector<std::string>{"--render-level", "1", "--out", f};
        },
    };
    struct Target {
        std::string path;
        std::string message;
    };
    const Target targets[] = {
        {"/dev/full", "cannot write '/dev/full': No space left on device"},
        {"/proc/version", "cannot write '/proc/version': cannot open '/proc/version.tmp'"},
        {scratch / "folder", "cannot write '" + scratch / "folder" + "': it is a folder"},
        {scratch / "missing/f", "cannot open '" + scratch / "missing/f.tmp" + "': No such file or directory"},
        {kept, "cannot write '" + kept + "': cannot open '" + kept + ".tmp'"},
    };
    for (const auto& kind : kinds) {
        for (const Target& t : targets) {
            std::vector<std::string> args = kind(t.path);
            args.insert(args.end(), {"--data-dir", data});
            SCOPED_TRACE(joined(args));
            e2e::RunResult r = runSlowshot(args);
            expectClearFailure(r, 1, t.message);
            EXPECT_EQ(r.out, "") << "a file that was not written is not announced";
        }
        EXPECT_EQ(readFile(kept), "old");
        EXPECT_TRUE(isCharacterDevice("/dev/full"));
    }
    // And where it can be written, it is, with nothing left beside it.
    fs::remove(kept + ".tmp");
    for (const auto& kind : kinds) {
        std::vector<std::string> args = kind(kept);
        args.insert(args.end(), {"--data-dir", data});
        SCOPED_TRACE(joined(args));
        e2e::RunResult r = runSlowshot(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(readFile(kept), "old");
        EXPECT_FALSE(fs::exists(kept + ".tmp"));
    }
}

// What the run prints must reach its reader too.
TEST(CommandLineFailuresTest, OutputOntoAFullDiskIsAFailedRun) {
    ASSERT_TRUE(isCharacterDevice("/dev/full"));
    TempDir scratch;
    for (const char* flags : {"--print-prefs", "--help"}) {
        std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                              std::string(SLOWSHOT_EXE) + "' --data-dir '" + scratch.path() + "' " + flags +
                              " >/dev/full 2>'" + scratch / "err" + "'";
        SCOPED_TRACE(command);
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(readFile(scratch / "err").find("cannot write the output: No space left on device"),
                  std::string::npos);
    }
}

// A value the run could never reach, or a flag where a value belongs, is a bad command line.
TEST(CommandLineFailuresTest, ValuesOutOfRangeOrMissingAreRefusedAtOnce) {
    TempDir scratch;
    fs::path here = fs::current_path();
    fs::current_path(scratch.path());
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--headless", "--screenshot", "s.png", "--at-frame", "2147483647"},
         "--at-frame 2147483647 is out of range: at most 36000"},
        {{"--headless", "--autoplay", "--levels", "2147483648"}, "--levels 2147483648 is out of range"},
        {{"--data-dir", "--headless", "--autoplay"}, "--data-dir needs a value, but '--headless' is a flag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        expectClearFailure(runSlowshot(c.args), 2, c.message);
    }
    EXPECT_TRUE(fs::is_empty(scratch.path())) << "no folder named after a flag, no picture";
    fs::current_path(here);
}

struct Started {
    pid_t pid = -1;
    std::string err;
};

// Starts a headless autoplay on `data` with SIGINT ignored, as a shell starts a background job.
Started startAutoplay(const TempDir& data, const std::string& report) {
    Started s;
    s.err = data / "stderr";
    std::vector<std::string> args = {SLOWSHOT_EXE, "--headless", "--autoplay", "--levels", "100000", "--seed",
                                     "3",          "--data-dir", data.path(),  "--report", report};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    s.pid = fork();
    if (s.pid == 0) {
        std::signal(SIGINT, SIG_IGN);
        ::dup2(::open(s.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        ::dup2(::open("/dev/null", O_WRONLY), 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return s;
}

int count(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

// SIGINT stops a headless run as SIGTERM does: after the frame under way, the progress of every win in the
// save, the report written, and the exit status of an interrupted run.
TEST(CommandLineFailuresTest, SigintAndSigtermStopARunWithItsProgressSaved) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        TempDir data;
        std::string report = data / "report.json";
        Started run = startAutoplay(data, report);
        ASSERT_GT(run.pid, 0);
        // Stop it once it has finished a few attempts.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (count(readFile(run.err), " attempt ") < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(run.pid, signal);
        int status = 0;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (::waitpid(run.pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(run.pid, SIGKILL);
                ::waitpid(run.pid, &status, 0);
                FAIL() << "the run went on after the signal";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::string err = readFile(run.err);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself\n" << err;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << err;
        EXPECT_NE(err.find(std::string("stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM")),
                  std::string::npos)
            << err;

        Json attempts = Json::parse(readFile(report), nullptr, false);
        ASSERT_TRUE(attempts.is_array()) << "no report written";
        EXPECT_EQ(static_cast<int>(attempts.size()), count(err, " attempt "));
        int wins = 0;
        for (const Json& a : attempts) wins += a["result"] == "win";
        e2e::RunResult prefs = runSlowshot({"--print-prefs", "--data-dir", data.path()});
        Json stored = Json::parse(prefs.out, nullptr, false);
        ASSERT_TRUE(stored.is_object()) << prefs.out << prefs.err;
        EXPECT_EQ(stored.value("currentLevel", 1), 1 + wins) << "each win's next level is stored";
        EXPECT_GT(stored.value("money", 0), 0);
    }
}

}  // namespace
