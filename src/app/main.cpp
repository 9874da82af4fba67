// Entry point: parse the command line, then hand over to the App.
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"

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
    app::App application(*parsed.options);
    return application.run();
}
