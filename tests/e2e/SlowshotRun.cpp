/*
 * Starts the game through the shell with each argument quoted, sends its stdout and stderr to a
 * temporary folder, and returns both texts with the exit code before that folder goes.
 */
#include "e2e/SlowshotRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and reopens it.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

RunResult runSlowshot(const std::vector<std::string>& args) {
    TempDir io("run");
    std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + quoted(SLOWSHOT_EXE);
    for (const std::string& a : args) command += " " + quoted(a);
    command += " >" + quoted(io / "out") + " 2>" + quoted(io / "err");
    int status = std::system(command.c_str());
    RunResult r;
    // A shell ended by a signal has no exit status; -1 lies outside the real range of 0 to 255.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(io / "out");
    r.err = readFile(io / "err");
    return r;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace e2e
