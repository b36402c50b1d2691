// makeover: the desktop window, or with --headless the scripted runner.
#include <cstdio>
#include <cstdlib>

#include "hosts/common/Options.h"
#include "hosts/desktop/Desktop.h"
#include "hosts/runner/Runner.h"
#include "hosts/runner/Script.h"

int main(int argc, char** argv) {
    auto options = makeover::parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "makeover: %s\n%s", options.error().c_str(), makeover::usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs((makeover::usage() + "\n" + makeover::scriptUsage()).c_str(), stdout);
        return 0;
    }
    if (options->headless) return makeover::runHeadless(*options);
    return makeover::runDesktop(*options);
}
