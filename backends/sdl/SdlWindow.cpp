#include "backends/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "backends/sdl/SdlFonts.h"
#include "engine/FixedScreen.h"

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, int width, int height, std::string* error,
                                           Failure* failure) {
    const auto fail = [&](Failure f, const std::string& why) -> std::unique_ptr<SdlWindow> {
        if (failure) *failure = f;
        if (error) *error = why;
        return nullptr;
    };
    if (failure) *failure = Failure::None;
    std::string fontError;
    auto fonts = FontSet::Open(&fontError);
    if (!fonts) return fail(Failure::NoFont, fontError);

    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers come as fingers, not as a second mouse
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(Failure::NoDisplay, std::string("no display to open a window on (") + SDL_GetError() +
                                            "); run without a window with --headless --data-dir DIR");
    // With no display SDL falls back to its invisible drivers; a window nobody can see is no window,
    // unless someone asked for that driver on purpose.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(Failure::NoDisplay,
                    "no display to open a window on (set DISPLAY or WAYLAND_DISPLAY); run without a window with --headless --data-dir DIR");
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->fonts_ = std::move(fonts);
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_)
        return fail(Failure::NoDisplay, std::string("no display to open a window on (") + SDL_GetError() +
                                            "); run without a window with --headless --data-dir DIR");
    SDL_SetWindowMinimumSize(w->window_, 180, 320);
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) return fail(Failure::Other, std::string("the window has no renderer: ") + SDL_GetError());
    SDL_GetRendererOutputSize(w->renderer_, &w->gameWidth_, &w->gameHeight_);
    if (w->gameWidth_ <= 0 || w->gameHeight_ <= 0) SDL_GetWindowSize(w->window_, &w->gameWidth_, &w->gameHeight_);
    // A window the desktop gave another shape than asked for still shows the game's own frame.
    const FrameSize frame = GameFrameFor(w->gameWidth_, w->gameHeight_);
    w->gameWidth_ = frame.width;
    w->gameHeight_ = frame.height;
    w->view_ = FitScreen(w->gameWidth_, w->gameHeight_, w->gameWidth_, w->gameHeight_);
    w->scene_ = std::make_unique<SceneRenderer>(w->renderer_, *w->fonts_);
    return w;
}

SdlWindow::~SdlWindow() {
    scene_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

const char* SdlWindow::RendererName() const {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) return info.name;
    return "?";
}

Vector2 SdlWindow::ToGame(float drawableX, float drawableY) const {
    const float s = view_.scale > 0.0f ? view_.scale : 1.0f;
    return {(drawableX - view_.originX) / s, (drawableY - view_.originY) / s};
}

Vector2 SdlWindow::FromWindowPoints(int x, int y) const {
    // Mouse positions are in window points; on a high-DPI screen a point is several pixels.
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
    return ToGame((static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(y) + 0.5f) * sy);
}

void SdlWindow::PumpEvents(TouchFeed& touches, const Hooks& hooks, int waitMs) {
    SDL_Event e;
    if (waitMs > 0 && SDL_WaitEventTimeout(&e, waitMs)) Handle(e, touches, hooks);
    while (SDL_PollEvent(&e)) Handle(e, touches, hooks);
}

void SdlWindow::Handle(const SDL_Event& e, TouchFeed& touches, const Hooks& hooks) {
    int dw = 1, dh = 1;
    switch (e.type) {
        case SDL_QUIT:  // the close button of the last window, and SIGTERM / SIGINT
            if (hooks.quit) hooks.quit();
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                if (hooks.quit) hooks.quit();
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (!minimised_ && hooks.pause) hooks.pause(true);
            minimised_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (minimised_ && hooks.pause) hooks.pause(false);
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (!minimised_ && hooks.pause) hooks.pause(true);
                    minimised_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (minimised_ && hooks.pause) hooks.pause(false);
                    minimised_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (hooks.focus) hooks.focus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (hooks.focus) hooks.focus(false);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    if (hooks.quit) hooks.quit();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            touches.Down(0, FromWindowPoints(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            touches.Move(0, FromWindowPoints(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            touches.Up(0, FromWindowPoints(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            SDL_GetRendererOutputSize(renderer_, &dw, &dh);
            const Vector2 p = ToGame(e.tfinger.x * static_cast<float>(dw), e.tfinger.y * static_cast<float>(dh));
            const long long id = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (fingers_.count(id)) break;
                fingers_[id] = nextFinger_++;
                touches.Down(fingers_[id], p);
            } else {
                auto it = fingers_.find(id);
                if (it == fingers_.end()) break;
                if (e.type == SDL_FINGERMOTION) {
                    touches.Move(it->second, p);
                } else {
                    touches.Up(it->second, p);
                    fingers_.erase(it);
                }
            }
            break;
        }
        default:
            break;
    }
}

void SdlWindow::Present(const Engine& engine) {
    int dw = gameWidth_, dh = gameHeight_;
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    view_ = FitScreen(gameWidth_, gameHeight_, dw, dh);
    scene_->Draw(engine, gameWidth_, gameHeight_, view_);
    SDL_RenderPresent(renderer_);
}
