// makeover: the desktop window, or with --headless the scripted runner.
// The window is a program of its own (makeover-window, built beside this
// one), so the runner starts without loading SDL and its libraries.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hosts/common/Options.h"
#include "hosts/runner/Runner.h"
#include "hosts/runner/Script.h"
#ifdef MAKEOVER_WINDOW
#include "hosts/desktop/Desktop.h"
#endif

namespace {

#if !defined(MAKEOVER_WINDOW) && MAKEOVER_DESKTOP
// Runs the window program beside this one with the same arguments; returns
// only when it cannot.
int openWindow(char** argv) {
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0) {
        std::fprintf(stderr, "makeover: cannot open a window: cannot find this program: %s\n",
                     std::strerror(errno));
        return 1;
    }
    self.resize(static_cast<std::size_t>(n));
    const std::string window = self.substr(0, self.rfind('/') + 1) + "makeover-window";
    execv(window.c_str(), argv);
    std::fprintf(stderr, "makeover: cannot open a window: cannot run %s: %s\n", window.c_str(),
                 std::strerror(errno));
    return 1;
}
#endif

}  // namespace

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
#ifdef MAKEOVER_WINDOW
    return makeover::runDesktop(*options);
#elif MAKEOVER_DESKTOP
    return openWindow(argv);
#else
    std::fputs("makeover: this build has no desktop window (MAKEOVER_DESKTOP=OFF); run it with --headless\n",
               stderr);
    return 2;
#endif
}
