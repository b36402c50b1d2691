#include "hosts/desktop/Desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
        if (method == "showExitDialog") exitAsked_ = true;
        return true;
    }
    // True once after the game asked for the exit dialog; shown between frames.
    bool takeExitRequest() { return std::exchange(exitAsked_, false); }

private:
    TitleBoard* board_;
    std::vector<std::string> lacks_;
    bool exitAsked_ = false;
};

// The host activity's exit dialog: a small confirmation. True when the
// player chose to leave. Escape or closing it keeps the game.
bool confirmExit(SDL_Window* window) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Keep playing"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Leave"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, window, "Leave makeover?",
                                 "Do you want to leave the game?", SDL_arraysize(buttons), buttons, nullptr};
    int chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        engine::log("desktop host: the exit dialog cannot be shown (%s); the game goes on", SDL_GetError());
        return false;
    }
    engine::log("desktop host: exit dialog %s", chosen == 1 ? "accepted: leaving" : "dismissed");
    return chosen == 1;
}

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

// Where the frame shows in an area of w x h: as large as fits with its
// shape kept, centred, with bars where the area's shape differs.
SDL_Rect frameRect(int w, int h, int frameW, int frameH) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    const double scale = std::min(static_cast<double>(w) / frameW, static_cast<double>(h) / frameH);
    SDL_Rect r;
    r.w = std::clamp(static_cast<int>(std::lround(frameW * scale)), 1, w);
    r.h = std::clamp(static_cast<int>(std::lround(frameH * scale)), 1, h);
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

// A window point in the frame's pixels (origin top left), which is what a
// touch screen of the frame's size delivers; false in the bars.
bool framePoint(SDL_Window* window, int x, int y, int frameW, int frameH, engine::Vec2& out) {
    int w = 1, h = 1;
    SDL_GetWindowSize(window, &w, &h);
    const SDL_Rect r = frameRect(w, h, frameW, frameH);
    out = {static_cast<float>(x - r.x) * frameW / r.w, static_cast<float>(y - r.y) * frameH / r.h};
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// What the window shows. The game is drawn at the size it has on screen, so
// nothing is scaled after it, into a picture that keeps the last frame: only
// what changed since is drawn again and sent to the window, and a frame like
// the one on show is not sent at all, unless the window needs drawing
// (shown, resized, exposed).
class Screen {
public:
    Screen(SDL_Renderer* renderer, int frameW, int frameH)
        : renderer_(renderer), frameW_(frameW), frameH_(frameH) {}
    ~Screen() {
        if (texture_) SDL_DestroyTexture(texture_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void invalidate() { stale_ = true; }

    // The canvas for this frame, made again when the frame's size on screen
    // changed; null when it cannot be made (logged).
    engine::Canvas* canvas() {
        int w = 1, h = 1;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        const SDL_Rect where = frameRect(w, h, frameW_, frameH_);
        if (where.x != where_.x || where.y != where_.y) stale_ = true;
        if (where.w != where_.w || where.h != where_.h || !canvas_) remake(where);
        where_ = where;
        return canvas_.get();
    }

    void present() {
        if (!canvas_ || !texture_) return;
        const std::uint32_t* pixels = picture_->pixelsForReading();
        const int pitch = where_.w * 4;
        if (stale_) {
            SDL_UpdateTexture(texture_, nullptr, pixels, pitch);
        } else {
            const std::vector<engine::PixelBox>& changed = canvas_->lastDamage();
            if (changed.empty()) return;
            for (const engine::PixelBox& b : changed) {
                const SDL_Rect rect{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
                SDL_UpdateTexture(texture_, &rect, pixels + static_cast<std::ptrdiff_t>(b.y0) * where_.w + b.x0,
                                  pitch);
            }
        }
        stale_ = false;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &where_);
        SDL_RenderPresent(renderer_);
    }

private:
    void remake(const SDL_Rect& where) {
        canvas_.reset();
        picture_ = engine::Texture::create(where.w, where.h);
        if (picture_) {
            canvas_ = std::make_unique<engine::Canvas>(picture_.get());
            canvas_->setDamageLimited(true);
        }
        if (texture_) SDL_DestroyTexture(texture_);
        // The frame is premultiplied and drawn over nothing: copying it as it
        // stands is the same as compositing it over an opaque black background.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, where.w,
                                     where.h);
        if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        if (!texture_ || !canvas_) {
            engine::log("desktop host: cannot draw a %d x %d frame: %s", where.w, where.h, SDL_GetError());
            canvas_.reset();
        }
        stale_ = true;
    }

    SDL_Renderer* renderer_;
    int frameW_, frameH_;
    SDL_Rect where_{0, 0, 0, 0};
    engine::RefPtr<engine::Texture> picture_;
    std::unique_ptr<engine::Canvas> canvas_;
    SDL_Texture* texture_ = nullptr;
    bool stale_ = true;
};

}  // namespace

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
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::fprintf(stderr, "makeover: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // The frame is drawn on the CPU already, at its size on screen: SDL's
    // software renderer only copies it into the window's own pixels, where a
    // GL renderer without a GPU (a virtual display, a remote desktop) would
    // spend several cores on its threads. Nor may SDL put a GL texture behind
    // the window's pixels.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    auto screen = renderer ? std::make_unique<Screen>(renderer, frameW, frameH) : nullptr;
    if (!screen || !screen->canvas()) {
        std::fprintf(stderr, "makeover: cannot draw into the window: %s\n", SDL_GetError());
        screen.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }

    if (engine::Status prepared = prepareGame(options); !prepared) {
        std::fprintf(stderr, "makeover: %s\n", prepared.error().c_str());
        screen.reset();
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 2;
    }
    TitleBoard board{window};
    engine::Audio::instance().setBackend(std::make_unique<SdlAudio>());
    auto host = std::make_unique<DesktopHost>(&board, options.hostLacks);
    DesktopHost& desktopHost = *host;
    engine::Host::setBackend(std::move(host));

    int status = 0;
    if (!launchGame(options)) {
        std::fprintf(stderr, "makeover: the game did not start\n");
        status = 1;
    }
    auto& director = engine::Director::instance();

    const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
    const double period = 1.0 / refreshRate();
    Uint64 last = SDL_GetPerformanceCounter();
    bool touchDown = false, minimised = false;
    engine::Vec2 lastPoint;
    bool running = status == 0;
    while (running) {
        SDL_Event ev;
        // While minimised nothing is shown: wait for events instead of spinning.
        if (minimised && SDL_WaitEventTimeout(&ev, 100)) SDL_PushEvent(&ev);
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // A press on the bars is no touch; a drag may leave the frame.
                    if (ev.button.button == SDL_BUTTON_LEFT && !touchDown &&
                        framePoint(window, ev.button.x, ev.button.y, frameW, frameH, lastPoint)) {
                        touchDown = true;
                        director.queueTouch(engine::TouchPhase::Began, 0, lastPoint);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (touchDown) {
                        framePoint(window, ev.motion.x, ev.motion.y, frameW, frameH, lastPoint);
                        director.queueTouch(engine::TouchPhase::Moved, 0, lastPoint);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button == SDL_BUTTON_LEFT && touchDown) {
                        touchDown = false;
                        framePoint(window, ev.button.x, ev.button.y, frameW, frameH, lastPoint);
                        director.queueTouch(engine::TouchPhase::Ended, 0, lastPoint);
                    }
                    break;
                case SDL_KEYUP:
                    if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_BACKSPACE ||
                        ev.key.keysym.sym == SDLK_AC_BACK)
                        director.queueKeyRelease(kBackKey);
                    break;
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                        ev.window.event == SDL_WINDOWEVENT_RESTORED)
                        screen->invalidate();
                    if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised) {
                        minimised = true;
                        if (touchDown) {
                            touchDown = false;
                            director.queueTouch(engine::TouchPhase::Cancelled, 0, lastPoint);
                        }
                        director.queueBackground();
                    } else if ((ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                                ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                                ev.window.event == SDL_WINDOWEVENT_EXPOSED) &&
                               minimised) {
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
        last = now;
        // A stall (a dragged window, a debugger) is not replayed as one huge step.
        seconds = std::min(seconds, 0.25);
        // Minimised, the frame still runs (the game decides what the background stops) but draws nowhere.
        engine::Canvas* canvas = minimised ? nullptr : screen->canvas();
        director.tick(engine::toMicros(seconds), canvas);
        board.tick();
        if (canvas) screen->present();
        if (desktopHost.takeExitRequest()) {
            if (confirmExit(window)) break;
            // The game stood still while the dialog was up: that time is not its own.
            last = SDL_GetPerformanceCounter();
            screen->invalidate();
            continue;
        }
        // The software renderer has no vsync: pace the loop to the refresh.
        double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(ticksPerSecond);
        if (spent < period - 0.001) SDL_Delay(static_cast<Uint32>((period - spent) * 1000));
    }

    director.reset();
    engine::Host::setBackend(nullptr);
    engine::Audio::instance().setBackend(nullptr);
    screen.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace makeover
