// makeover: the desktop window, or with --headless the scripted runner.
#include <cstdio>
#include <cstdlib>

#include "hosts/common/Options.h"
#if MAKEOVER_DESKTOP
#include "hosts/desktop/Desktop.h"
#endif
#include "hosts/runner/Runner.h"
#include "hosts/runner/Script.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = makeover::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "makeover: %s\n%s", error.c_str(), makeover::usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs((makeover::usage() + "\n" + makeover::scriptUsage()).c_str(), stdout);
        return 0;
    }
    if (options->headless) return makeover::runHeadless(*options);
#if MAKEOVER_DESKTOP
    return makeover::runDesktop(*options);
#else
    std::fputs("makeover: this build has no desktop window (MAKEOVER_DESKTOP=OFF); run it with --headless\n",
               stderr);
    return 2;
#endif
}
