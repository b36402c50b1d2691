// The desktop window on a virtual X display: it opens, shows the splash
// picture, takes Escape as the back key (the title asks the host for its exit
// dialog, which the player dismisses, and in a second run accepts), keeps the
// frame's shape with bars in a window of another shape while a click still
// lands on its design point, and closing the window ends the program with
// status 0. Without an X server to start, the test is skipped (status 77).
//
// desktop_window_test <makeover binary> <the pack's Potrait.png>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSkip = 77;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Failed checks so far. A failure does not stop the run: main goes on to the later checks, prints
// the game's output if this is above zero, and takes its exit status from it.
int g_failures = 0;

void check(bool ok, const std::string& what) {
    std::printf("%s  %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++g_failures;
}

// The window may go away under us (the game closing): not fatal here.
int ignoreXError(Display*, XErrorEvent*) {
    // Xlib's default handler ends the process. With this one the failing call just reports
    // failure, and the helpers below turn that into false or 0.
    return 0;
}

// Polls about every 50 ms until done() holds or the time is up. The condition runs many times, so
// whatever it changes has to bear repetition; several callers use it to keep the last window,
// status or colour they saw.
bool waitFor(double seconds, const std::function<bool()>& done) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One more look after the deadline, for a condition that came true during the last sleep.
    return done();
}

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    // An unset PATH is read as an empty one, and nothing is found.
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Starts a child with extra environment entries and stdout/stderr to `output` (or inherited).
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& output) {
    pid_t pid = fork();
    // The parent leaves here with the child's id, or with -1 if fork failed. Everything below runs
    // in the child.
    if (pid != 0) return pid;
    // putenv keeps the pointer it is given instead of copying, so each entry gets a copy that
    // stays allocated until exec.
    for (const auto& e : env) putenv(strdup(e.c_str()));
    if (!output.empty()) {
        // Truncating matters for the second game: it writes to the same log, and the text searched
        // for must not come from the first run.
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only if exec failed. _exit keeps the child from running the test's own exit handlers
    // or flushing its copy of the parent's stdio buffers; 127 is the shell's status for a command
    // not found.
    _exit(127);
}

// Status of an exited child, or -1 while it runs.
int exited(pid_t pid, int& status) {
    int ws = 0;
    // Does not block. A child can be collected only once: later calls return -1 again, while
    // status keeps the result. That is why callers start status at -1 and test it, not just the
    // return value.
    pid_t r = waitpid(pid, &ws, WNOHANG);
    if (r != pid) return -1;
    // A child ended by a signal gives 128 plus its number, so SIGKILL reads as 137 and cannot pass
    // for a clean 0.
    status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    return status;
}

std::string readFile(const std::string& path) {
    // A file that does not exist yet reads as an empty string, so callers can poll a log before
    // its first line.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The centre pixel of a picture as it shows over black (premultiplied).
bool centreOverBlack(const std::string& path, Rgb& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return false;
    // Four bytes a pixel, rows from the top: in a 768 x 1024 picture the centre is at (512 * 768 +
    // 384) * 4 = 1574400.
    std::size_t i = (static_cast<std::size_t>(image.height / 2) * image.width + image.width / 2) * 4;
    int a = px[i + 3];
    // A channel of 200 at alpha 128 shows as 200 * 128 / 255 = 100.
    out = {px[i] * a / 255, px[i + 1] * a / 255, px[i + 2] * a / 255};
    return true;
}

// Owns the Xvfb child and the connection to it. main keeps it as a local, so each way out of main
// after its creation also stops the server.
struct XServer {
    pid_t pid = -1;
    int number = -1;
    Display* display = nullptr;

    // Xvfb picks a free display itself and writes its number to -displayfd.
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // Only stdout and stderr are silenced. The pipe's write end stays open across exec,
            // and Xvfb gets its number as -displayfd.
            int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            std::string fd = std::to_string(fds[1]);
            // Two things rest on this screen: 24-bit colour fits the shifts used to split pixels,
            // and a height of 768 is less than the frame's 1024, which forces the smaller window
            // checked in main.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent has to drop its write end. Otherwise, if Xvfb ended without writing, the read
        // below would wait forever instead of seeing the end of the pipe.
        close(fds[1]);
        std::string text;
        char buf[32];
        ssize_t n;
        // The number may arrive in pieces, so reading goes on to the newline or the end of the
        // pipe.
        while ((n = read(fds[0], buf, sizeof buf)) > 0) {
            text.append(buf, static_cast<std::size_t>(n));
            if (text.find('\n') != std::string::npos) break;
        }
        close(fds[0]);
        // Nothing came: Xvfb is missing or gave up. pid stays set, so the destructor still
        // collects the child.
        if (text.empty()) return false;
        // atoi stops at the newline: "1\n" becomes 1, and name() gives ":1".
        number = std::atoi(text.c_str());
        display = XOpenDisplay(name().c_str());
        if (display) XSetErrorHandler(ignoreXError);
        return display != nullptr;
    }
    std::string name() const { return ":" + std::to_string(number); }
    ~XServer() {
        // The connection closes before its server dies, because Xlib ends the whole process when
        // it finds a connection broken.
        if (display) XCloseDisplay(display);
        if (pid > 0) {
            kill(pid, SIGTERM);
            // Waiting collects the child, so no zombie is left behind.
            waitpid(pid, nullptr, 0);
        }
    }
};

// Returns the first viewable child of the root whose title begins with the prefix, or 0. Looking
// at direct children is enough here, since no window manager is started that could wrap windows in
// frames of its own.
Window findWindow(Display* d, const std::string& titlePrefix) {
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        // Any encoding of the name (SDL's dialogs name theirs in UTF-8); the titles here are ASCII.
        XTextProperty name{};
        XWindowAttributes attrs;
        if (XGetWMName(d, children[i], &name) && name.value) {
            std::string text(reinterpret_cast<const char*>(name.value), name.nitems);
            // The match has to be at position 0, so a search for "makeover" does not take the
            // dialog "Leave makeover?" for the game's window.
            if (text.rfind(titlePrefix, 0) == 0 && XGetWindowAttributes(d, children[i], &attrs) &&
                attrs.map_state == IsViewable)
                found = children[i];
            XFree(name.value);
        }
    }
    if (children) XFree(children);
    return found;
}

// Samples the window's pixels: the centre, and whether anything differs from it.
bool sample(Display* d, Window w, Rgb& centre, bool& uniform) {
    XWindowAttributes attrs;
    // The size is asked anew each time, as the window may have been resized or closed since the
    // last sample. On failure neither result is changed.
    if (!XGetWindowAttributes(d, w, &attrs) || attrs.width <= 0 || attrs.height <= 0) return false;
    XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(attrs.width),
                            static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
    if (!img) return false;
    auto rgb = [&](int x, int y) {
        unsigned long p = XGetPixel(img, x, y);
        return Rgb{static_cast<int>((p & img->red_mask) >> 16), static_cast<int>((p & img->green_mask) >> 8),
                   static_cast<int>(p & img->blue_mask)};
    };
    centre = rgb(attrs.width / 2, attrs.height / 2);
    uniform = true;
    // A grid of every seventh pixel is enough to tell a drawn scene from a flat colour: 83 x 110
    // points in a 576 x 768 window. The outer condition ends the search once the inner loop has
    // found a difference.
    for (int y = 0; y < attrs.height && uniform; y += 7)
        for (int x = 0; x < attrs.width; x += 7) {
            Rgb p = rgb(x, y);
            if (p.r != centre.r || p.g != centre.g || p.b != centre.b) {
                uniform = false;
                break;
            }
        }
    XDestroyImage(img);
    return true;
}

// One pixel of the window.
bool pixelAt(Display* d, Window w, int x, int y, Rgb& out) {
    // Fails for a point outside the window, and then leaves the output as it was.
    XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    unsigned long p = XGetPixel(img, 0, 0);
    out = {static_cast<int>((p & img->red_mask) >> 16), static_cast<int>((p & img->green_mask) >> 8),
           static_cast<int>(p & img->blue_mask)};
    XDestroyImage(img);
    return true;
}

// The tolerance applies to each channel and includes its limit; 0 asks for equal colours.
bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string str(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Sends the message a window manager sends for its close button, so the game gets the chance to
// shut down by itself and return a status.
void closeWindow(Display* d, Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(d, w, False, NoEventMask, &ev);
    // Without the flush the event could stay in Xlib's buffer, since the wait that follows in main
    // watches only the process and makes no X calls.
    XFlush(d);
}

// Waits for xdotool to finish, so successive calls reach the X server in order. Gives its exit
// status, or -1 if a signal ended it.
int runXdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = spawn(argv, {"DISPLAY=" + display}, "/dev/null");
    int ws = 0;
    waitpid(pid, &ws, 0);
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

constexpr const char* kDialogTitle = "Leave makeover?";

// Escape on the title (after its splash and Play's grow-in): the exit dialog's window, or 0.
Window askToLeave(XServer& x, Window window, const Rgb& splash) {
    bool uniform = true;
    Rgb centre;
    // The title counts as reached when the centre is no longer the splash colour and the picture
    // is not flat, which rules out a blank frame in between.
    if (!waitFor(30, [&] { return sample(x.display, window, centre, uniform) && !near(centre, splash, 12) && !uniform; }))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    // With no window manager to hand out focus, the window has to be given it explicitly before a
    // key is sent.
    runXdotool(x.name(), {"windowfocus", "--sync", std::to_string(window)});
    runXdotool(x.name(), {"key", "--clearmodifiers", "Escape"});
    Window dialog = 0;
    // The assignment inside the condition keeps the window found; after ten seconds without one it
    // is still 0.
    waitFor(10, [&] { return (dialog = findWindow(x.display, kDialogTitle)) != 0; });
    return dialog;
}

// Presses a key in the exit dialog; true once the dialog is gone.
bool answer(XServer& x, Window dialog, const char* key) {
    runXdotool(x.name(), {"windowfocus", "--sync", std::to_string(dialog)});
    runXdotool(x.name(), {"key", key});
    return waitFor(10, [&] { return findWindow(x.display, kDialogTitle) == 0; });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: desktop_window_test <makeover> <Potrait.png>\n");
        return 2;
    }
    const std::string makeover = argv[1];
    Rgb splash;
    if (!centreOverBlack(argv[2], splash)) {
        std::fprintf(stderr, "cannot read the splash picture %s\n", argv[2]);
        return 1;
    }

    // Without a display the window cannot open: a clear message and status 1, whichever video
    // drivers SDL would fall back on (its off-screen one shows nothing), or the drivers one names.
    for (const char* drivers : {"", "x11,wayland"}) {
        // The process id keeps parallel runs apart; the game's writable folder is this same name
        // with ".d" added.
        fs::path out =
            fs::temp_directory_path() / ("makeover-nodisplay-" + std::to_string(getpid()) + ".txt");
        pid_t pid = spawn({makeover, "--writable", out.string() + ".d"},
                          {"DISPLAY=", "WAYLAND_DISPLAY=", std::string("SDL_VIDEODRIVER=") + drivers,
                           "SDL_AUDIODRIVER=dummy"},
                          out.string());
        int status = -1;
        waitFor(30, [&] { return exited(pid, status) >= 0; });
        // Still running after 30 s: it is killed and collected, and status stays -1, so the check
        // below fails and shows that value.
        if (status < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::string text = readFile(out.string());
        const std::string with = std::string(" (SDL_VIDEODRIVER=\"") + drivers + "\")";
        check(status == 1,
              "without a display makeover exits with status 1 (" + std::to_string(status) + ")" + with);
        check(text.find("cannot open a window") != std::string::npos &&
                  text.find("--headless") != std::string::npos,
              "without a display it says why and what to do instead" + with);
        std::error_code ec;
        // Both go before the next pass, so the second driver setting starts with a fresh folder.
        fs::remove(out, ec);
        fs::remove_all(out.string() + ".d", ec);
    }

    // The checks above need no X server, so they run even where the rest is skipped.
    if (!onPath("Xvfb")) {
        std::printf("SKIP: Xvfb is not installed (scripts/setup.sh installs it)\n");
        return kSkip;
    }
    XServer x;
    if (!x.start()) {
        std::printf("SKIP: no X server could be started (Xvfb failed)\n");
        return kSkip;
    }
    if (!onPath("xdotool")) {
        std::printf("FAIL: xdotool is not installed (scripts/setup.sh installs it)\n");
        return 1;
    }

    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/makeover-desktop-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    const std::string logPath = dir + "/output.txt";
    pid_t game = spawn({makeover, "--writable", dir + "/writable"},
                       {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"}, logPath);
    int status = -1;

    Window window = 0;
    // Also ends when the game exits, so an early crash does not use up the whole 30 s.
    waitFor(30,
            [&] { return exited(game, status) >= 0 || (window = findWindow(x.display, "makeover")) != 0; });
    check(window != 0, "the window opens");

    bool sawSplash = false, sawContent = false;
    Rgb last;
    if (window) {
        waitFor(20, [&] {
            bool uniform = true;
            // A failed sample ends the wait only if the game has exited; otherwise the window is
            // tried again.
            if (exited(game, status) >= 0 || !sample(x.display, window, last, uniform)) return status >= 0;
            if (last.r + last.g + last.b > 0) sawContent = true;
            // Once seen, the splash stays seen. last keeps the latest centre colour for the
            // message if it never appears.
            sawSplash = sawSplash || near(last, splash, 12);
            return sawSplash;
        });
        check(sawContent, "the window shows the game's frames");
        check(sawSplash,
              "the first scene shows the splash picture " + str(splash) + " (last seen " + str(last) + ")");
    }

    if (window && status < 0) {
        // The title follows the 1.5 s splash; its back key asks for the exit dialog.
        Window dialog = askToLeave(x, window, splash);
        std::string id = std::to_string(window);
        bool asked =
            waitFor(10, [&] { return readFile(logPath).find("showExitDialog") != std::string::npos; });
        check(asked, "Escape is the back key: the title asks the host for showExitDialog");
        check(dialog != 0, "the host shows its exit dialog (\"" + std::string(kDialogTitle) + "\")");
        if (dialog) {
            check(answer(x, dialog, "Escape"), "Escape dismisses the dialog");
            // Time for the game to exit, had it taken the dismissal for a yes.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            check(exited(game, status) < 0 && readFile(logPath).find("exit dialog dismissed") != std::string::npos,
                  "and the game goes on");
        }

        // The screen is smaller than the frame, so the window is scaled down.
        XWindowAttributes attrs;
        XGetWindowAttributes(x.display, window, &attrs);
        check(attrs.height < 1024 && attrs.height <= 768,
              "a frame taller than the screen gets a smaller window (" + std::to_string(attrs.width) + " x " +
                  std::to_string(attrs.height) + ")");
        // Scales the width to a frame 1024 high: 576 x 768 gives 768, and 575 x 768 gives 766.7,
        // still within the margin for whole pixels.
        check(std::abs(attrs.width * 1024.0 / attrs.height - 768) < 8, "the window keeps the frame's shape");

        // A window of another shape: the frame keeps its own, centred between bars, and a click on
        // Play must still reach the game at Play's design point.
        const int winW = 700, winH = 500;
        runXdotool(x.name(), {"windowsize", "--sync", id, std::to_string(winW), std::to_string(winH)});
        // The game's window may change size a little after the request, so its attributes are
        // polled.
        waitFor(5, [&] {
            XGetWindowAttributes(x.display, window, &attrs);
            return attrs.width == winW && attrs.height == winH;
        });
        check(attrs.width == winW && attrs.height == winH, "the window takes the shape 700 x 500");
        // The tighter side decides: 700 / 768 is 0.911 and 500 / 1024 is 0.488. The frame becomes
        // 375 x 500, with left at 162 and top at 0.
        const double scale = std::min(winW / 768.0, winH / 1024.0);
        const int frameW = static_cast<int>(std::lround(768 * scale)), frameH = static_cast<int>(std::lround(1024 * scale));
        const int left = (winW - frameW) / 2, top = (winH - frameH) / 2;
        Rgb leftBar, rightBar, inside;
        // Looks in the middle of each bar, at x 81 and 619, and at the window's centre. It repeats
        // because the game has to draw a new frame after the resize.
        bool barred = waitFor(5, [&] {
            return pixelAt(x.display, window, left / 2, winH / 2, leftBar) &&
                   pixelAt(x.display, window, winW - left / 2, winH / 2, rightBar) &&
                   pixelAt(x.display, window, winW / 2, winH / 2, inside) && near(leftBar, {}, 0) &&
                   near(rightBar, {}, 0) && !near(inside, {}, 8);
        });
        check(barred, "black bars left and right of the frame " + str(leftBar) + " " + str(rightBar) +
                          ", the title between them " + str(inside));
        // Column 161 is the last of the left bar. The frame is tested at 164, two pixels in,
        // because halving 325 drops half a pixel and the edge itself may be blended.
        Rgb barEnd, frameStart;
        pixelAt(x.display, window, left - 1, winH / 2, barEnd);
        pixelAt(x.display, window, left + 2, winH / 2, frameStart);
        check(near(barEnd, {}, 0) && !near(frameStart, {}, 0),
              "the frame starts where the bar ends, at x " + std::to_string(left) + " " + str(barEnd) + " " +
                  str(frameStart));
        // Play's point is given in the 768 x 1024 design with y counted from the bottom, while the
        // window counts from the top: (593.7, 537.93) lands at x 162 + 289 = 451, y 237.
        int px = left + static_cast<int>(593.7 / 768 * frameW),
            py = top + static_cast<int>((1024 - 537.93) / 1024 * frameH);
        // The bar is clicked first, at Play's height, while the log has no showFullAd yet; after a
        // click on Play its absence could no longer be tested.
        runXdotool(x.name(), {"mousemove", "--window", id, std::to_string(left / 2), std::to_string(py)});
        runXdotool(x.name(), {"click", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        check(readFile(logPath).find("showFullAd") == std::string::npos, "a click on a bar touches nothing");
        runXdotool(x.name(), {"mousemove", "--window", id, std::to_string(px), std::to_string(py)});
        runXdotool(x.name(), {"click", "1"});
        bool played = waitFor(10, [&] { return readFile(logPath).find("showFullAd") != std::string::npos; });
        check(played, "a click on Play is a touch at Play: level select opens and asks for showFullAd");

        closeWindow(x.display, window);
        waitFor(20, [&] { return exited(game, status) >= 0; });
        check(status == 0, "closing the window ends makeover with status 0 (" + std::to_string(status) + ")");
    }
    // Only a game not yet collected is killed. After that its process id may belong to another
    // process.
    if (status < 0) {
        kill(game, SIGKILL);
        waitpid(game, nullptr, 0);
    }
    // Printed now because the second game truncates the same log.
    if (g_failures) std::printf("--- makeover's output ---\n%s\n", readFile(logPath).c_str());

    // A second game: the player accepts the exit dialog, and makeover ends with status 0.
    game = spawn({makeover, "--writable", dir + "/writable"}, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"},
                 logPath);
    // Both are reset, since exited() writes status only when a child ends; the first game's 0
    // would end every wait below at once.
    status = -1;
    window = 0;
    waitFor(30, [&] { return exited(game, status) >= 0 || (window = findWindow(x.display, "makeover")) != 0; });
    Window dialog = window ? askToLeave(x, window, splash) : 0;
    check(dialog != 0, "in a second run the exit dialog shows again");
    if (dialog) {
        // The result is not needed: the game's exit and its log line show that the answer arrived.
        answer(x, dialog, "Return");
        waitFor(20, [&] { return exited(game, status) >= 0; });
        check(status == 0 && readFile(logPath).find("exit dialog accepted") != std::string::npos,
              "Return accepts it: makeover ends with status 0 (" + std::to_string(status) + ")");
    }
    if (status < 0) {
        kill(game, SIGKILL);
        waitpid(game, nullptr, 0);
    }
    if (g_failures) std::printf("--- makeover's output ---\n%s\n", readFile(logPath).c_str());
    std::error_code ec;
    fs::remove_all(dir, ec);
    return g_failures == 0 ? 0 : 1;
}
