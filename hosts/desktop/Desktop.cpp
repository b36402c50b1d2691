/*
 * Runs the game in an SDL window. The engine draws each frame into a texture in memory, which is
 * copied into a streaming SDL texture of the same size and stretched over the window, so the game
 * works in frame pixels whatever the window's size. Mouse, key and window events are translated
 * and queued on the director, and one tick per pass of the loop moves the game on. SDL and the
 * window come up before the game is prepared, and the shutdown takes the game down before them.
 */
#include "hosts/desktop/Desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Host.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "hosts/common/Boot.h"
#include "hosts/desktop/SdlAudio.h"

namespace makeover {
namespace {

constexpr const char* kTitle = "makeover";
constexpr Uint32 kRequestShownMs = 2500;
constexpr int kBackKey = 6;

// What the window shows of a request to the host activity: its name in the
// title for a moment.
struct TitleBoard {
    SDL_Window* window = nullptr;
    // The SDL tick at which the plain title comes back; 0 means no request is being shown.
    Uint32 until = 0;

    void show(const std::string& text) {
        if (!window) return;
        SDL_SetWindowTitle(window, (std::string(kTitle) + " - " + text).c_str());
        until = SDL_GetTicks() + kRequestShownMs;
        // The 32-bit tick count wraps, so the sum can land exactly on 0 (4294964796 + 2500), which
        // would read as nothing shown and leave the request in the title. One millisecond more
        // avoids that.
        if (until == 0) until = 1;
    }
    void tick() {
        // SDL_TICKS_PASSED looks at the signed difference, so the comparison also holds across the
        // wrap of the counter.
        if (until != 0 && SDL_TICKS_PASSED(SDL_GetTicks(), until)) {
            SDL_SetWindowTitle(window, kTitle);
            until = 0;
        }
    }
};

// Answers the game's requests to the host activity by logging them and showing their name in the
// title. A method listed by --host-lacks gets false instead, and the title is left alone.
class DesktopHost : public engine::HostBackend {
public:
    DesktopHost(TitleBoard* board, std::vector<std::string> lacks)
        : board_(board), lacks_(std::move(lacks)) {}
    bool call(const std::string& method) override {
        if (std::find(lacks_.begin(), lacks_.end(), method) != lacks_.end()) {
            engine::log("desktop host: no static method %s()V; request dropped", method.c_str());
            return false;
        }
        engine::log("desktop host: %s", method.c_str());
        board_->show(method);
        return true;
    }

private:
    // Not owned: the board is a local of runDesktop, which takes this backend out again before it
    // returns.
    TitleBoard* board_;
    std::vector<std::string> lacks_;
};

// The window's size: the frame, scaled down (aspect kept) when the screen is smaller.
void fitWindow(int frameW, int frameH, int& winW, int& winH) {
    // The frame's own size stands when SDL cannot tell the usable area.
    winW = frameW;
    winH = frameH;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    // Leave room for the window's decorations.
    double availW = usable.w * 0.96, availH = usable.h * 0.92;
    // The 1.0 keeps a small frame from being enlarged. With a usable area of 1366x768, a 768x1024
    // frame has 706.56 pixels of height to use, so the scale is 0.69 and the window 530x707.
    double scale = std::min({1.0, availW / frameW, availH / frameH});
    winW = std::max(1, static_cast<int>(std::lround(frameW * scale)));
    winH = std::max(1, static_cast<int>(std::lround(frameH * scale)));
}

// SDL's video drivers that draw nowhere anyone can see.
bool invisibleDriver(const char* name) {
    for (const char* hidden : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(name, hidden) == 0) return true;
    return false;
}

int refreshRate() {
    SDL_DisplayMode mode;
    // SDL reports a rate of 0 when it does not know it; that and a failed query both give 60, so
    // the period computed from this is finite.
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;
}

// A window point in the frame's pixels (origin top left), which is what a
// touch screen of the frame's size delivers.
engine::Vec2 framePoint(SDL_Window* window, int x, int y, int frameW, int frameH) {
    int w = 1, h = 1;
    SDL_GetWindowSize(window, &w, &h);
    // In a window 530 wide showing a frame 768 wide, x = 265 becomes 384. The lower bound of 1
    // keeps a window reported with size 0 from dividing by zero.
    return {static_cast<float>(x) * frameW / std::max(w, 1), static_cast<float>(y) * frameH / std::max(h, 1)};
}

}  // namespace

// Blocks until the window is closed. Returns 0 after a normal run, 1 when the window or the game
// could not be started and 2 when prepareGame refuses an option. Each early return first releases
// what was created before it.
int runDesktop(const Options& options) {
    const char* noDisplay =
        "makeover: is a display running (DISPLAY or WAYLAND_DISPLAY)? Without one, use --headless.\n";
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "makeover: cannot open a window: %s\n%s", SDL_GetError(), noDisplay);
        return 1;
    }
    // Without a display SDL falls back on drivers that show nothing; a window
    // there would run unseen until killed. Only asked for by name are they kept.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // The driver's name is searched for inside the variable, in either case, so a list such as
    // "x11,dummy" counts as asking for dummy.
    if (driver && invisibleDriver(driver) && !(asked && SDL_strcasestr(asked, driver))) {
        std::fprintf(stderr,
                     "makeover: cannot open a window: no display (SDL found only its %s video driver)\n%s",
                     driver, noDisplay);
        SDL_Quit();
        return 1;
    }
    const int frameW = options.frameWidth, frameH = options.frameHeight;
    int winW = frameW, winH = frameH;
    fitWindow(frameW, frameH, winW, winH);
    SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW, winH,
                                          SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "makeover: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // SDL reads this hint when a texture is created, so it must be set before screen is; it
    // smooths the frame when the window is smaller.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    // Has the frame's size, not the window's. A missing renderer gives a null texture as well, so
    // the one test below covers both failures.
    SDL_Texture* screen = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                       SDL_TEXTUREACCESS_STREAMING, frameW, frameH)
                                   : nullptr;
    if (!screen) {
        std::fprintf(stderr, "makeover: cannot draw into the window: %s\n", SDL_GetError());
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    // The frame is premultiplied and drawn over nothing: copying it as it
    // stands is the same as compositing it over an opaque black background.
    SDL_SetTextureBlendMode(screen, SDL_BLENDMODE_NONE);

    std::string error;
    if (!prepareGame(options, error)) {
        std::fprintf(stderr, "makeover: %s\n", error.c_str());
        SDL_DestroyTexture(screen);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 2;
    }
    TitleBoard board{window};
    engine::Audio::instance().setBackend(std::make_unique<SdlAudio>());
    engine::Host::setBackend(std::make_unique<DesktopHost>(&board, options.hostLacks));

    engine::RefPtr<engine::Texture> frame(
        engine::Texture::create(frameW, frameH));  // autoreleased; held here
    int status = 0;
    if (!frame || !launchGame(options)) {
        std::fprintf(stderr, "makeover: the game did not start\n");
        // No early return here: the loop is skipped and the full shutdown at the end still runs.
        status = 1;
    }
    engine::Canvas canvas(frame.get());
    auto& director = engine::Director::instance();

    const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
    const double period = 1.0 / refreshRate();
    // Taken after the launch, so the time spent starting the game is not part of the first step.
    Uint64 last = SDL_GetPerformanceCounter();
    // The left button stands for a single touch with id 0. Moved, Ended and Cancelled are queued
    // only while touchDown is set, so each follows a Began.
    bool touchDown = false, minimised = false;
    engine::Vec2 lastPoint;
    bool running = status == 0;
    while (running) {
        SDL_Event ev;
        // While minimised nothing is shown: wait for events instead of spinning.
        if (minimised && SDL_WaitEventTimeout(&ev, 100)) SDL_PushEvent(&ev);
        // An event that ended the wait above was pushed back and is handled here with the rest.
        // After 100 ms without one the loop goes on and the director is still ticked.
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.button == SDL_BUTTON_LEFT && !touchDown) {
                        touchDown = true;
                        lastPoint = framePoint(window, ev.button.x, ev.button.y, frameW, frameH);
                        director.queueTouch(engine::TouchPhase::Began, 0, lastPoint);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (touchDown) {
                        lastPoint = framePoint(window, ev.motion.x, ev.motion.y, frameW, frameH);
                        director.queueTouch(engine::TouchPhase::Moved, 0, lastPoint);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button == SDL_BUTTON_LEFT && touchDown) {
                        touchDown = false;
                        lastPoint = framePoint(window, ev.button.x, ev.button.y, frameW, frameH);
                        director.queueTouch(engine::TouchPhase::Ended, 0, lastPoint);
                    }
                    break;
                case SDL_KEYUP:
                    if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_BACKSPACE ||
                        ev.key.keysym.sym == SDLK_AC_BACK)
                        director.queueKeyRelease(kBackKey);
                    break;
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised) {
                        minimised = true;
                        // An open touch is ended before the game goes to the background; with
                        // touchDown cleared, a later button release does not queue an Ended for it
                        // too.
                        if (touchDown) {
                            touchDown = false;
                            director.queueTouch(engine::TouchPhase::Cancelled, 0, lastPoint);
                        }
                        director.queueBackground();
                    } else if ((ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                                ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                                ev.window.event == SDL_WINDOWEVENT_EXPOSED) &&
                               minimised) {
                        // Several of these events may arrive for one restore; clearing the flag
                        // lets only the first through, so each queueBackground is matched by at
                        // most one queueForeground.
                        minimised = false;
                        director.queueForeground();
                    }
                    break;
                default:
                    break;
            }
        }
        if (!running) break;

        Uint64 now = SDL_GetPerformanceCounter();
        double seconds = static_cast<double>(now - last) / static_cast<double>(ticksPerSecond);
        // Moved to the real time before the cap below, so the excess is dropped for good: after a
        // 2 s stall the game steps 0.25 s and the next pass starts afresh.
        last = now;
        // A stall (a dragged window, a debugger) is not replayed as one huge step.
        seconds = std::min(seconds, 0.25);
        director.tick(engine::toMicros(seconds), &canvas);
        board.tick();
        if (!minimised) {
            // The last argument is the length of a row in bytes, at 4 bytes a pixel: 3072 for a
            // frame 768 wide.
            SDL_UpdateTexture(screen, nullptr, frame->pixels(), frameW * 4);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, screen, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
        // Without vsync (software renderers) pace the loop to the refresh.
        double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(ticksPerSecond);
        // When presenting has already waited for the display, little is left of the period and no
        // delay is added. At 60 Hz a pass that took 4 ms leaves 12.67 ms, cut to a 12 ms delay.
        if (spent < period - 0.001) SDL_Delay(static_cast<Uint32>((period - spent) * 1000));
    }

    // The director is reset while the host and audio backends are still set, so anything it drops
    // can still reach them. They are taken out next, then texture, renderer and window go in the
    // reverse order of their creation, with SDL_Quit last.
    director.reset();
    engine::Host::setBackend(nullptr);
    engine::Audio::instance().setBackend(nullptr);
    SDL_DestroyTexture(screen);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace makeover
