// Entry point: parse the command line, then hand over to the App (in a web page, to the browser's loop).
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#ifdef __EMSCRIPTEN__
#include "app/WebMain.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::parseCommandLine(args);
    if (!parsed.options) {
        std::fprintf(stderr, "slowshot: %s\n\n%s", parsed.error.c_str(), app::usage().c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::printf("%s", app::usage().c_str());
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // A page never blocks in a loop: the browser drives the frames once this returns.
    return app::startInBrowser(*parsed.options);
#else
    app::App application(*parsed.options);
    return application.run();
#endif
}
