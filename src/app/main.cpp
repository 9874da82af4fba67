// Entry point: parse the command line, then hand over to the App (in a web page, to the browser's loop).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#ifdef __EMSCRIPTEN__
#include "app/WebMain.h"
#endif

namespace {

// What was printed must have reached its reader: output sent to a full disk is a failed run, not exit 0.
int withOutputChecked(int code) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    std::fprintf(stderr, "slowshot: cannot write the output: %s\n",
                 errno ? std::strerror(errno) : "write error");
    return code == 0 ? 1 : code;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::parseCommandLine(args);
    if (!parsed.options) {
        std::fprintf(stderr, "slowshot: %s\n\n%s", parsed.error.c_str(), app::usage().c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::printf("%s", app::usage().c_str());
        return withOutputChecked(0);
    }
#ifdef __EMSCRIPTEN__
    // A page never blocks in a loop: the browser drives the frames once this returns.
    return app::startInBrowser(*parsed.options);
#else
    int code = 1;
    try {
        app::App application(*parsed.options);
        code = application.run();
    } catch (const std::filesystem::filesystem_error& e) {
        // Paths from the command line are checked without throwing; this only keeps a path missed there
        // from ending in an abort.
        std::fprintf(stderr, "slowshot: %s\n", e.what());
        code = 1;
    }
    return withOutputChecked(code);
#endif
}
