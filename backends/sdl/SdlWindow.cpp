#include "backends/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "backends/sdl/SdlFonts.h"
#include "backends/sdl/SdlPictureFile.h"
#include "engine/Engine.h"
#include "engine/FixedScreen.h"

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, const std::string& appId, int width, int height,
                                           std::string* error, Failure* failure) {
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
    SDL_SetHint(SDL_HINT_APP_NAME, title.c_str());
    // The class the desktop matches with the launcher; what the user set in the environment wins.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", appId.c_str(), 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId.c_str(), 0);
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
    SDL_RendererInfo info;
    w->software_ = SDL_GetRendererInfo(w->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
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
    // The scene renderer was built on renderer_ and goes before it. Null members are skipped
    // because Open can fail half-way.
    scene_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlWindow::DisplayPeriodMs() const {
    SDL_DisplayMode mode;
    const int rate = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    return std::max(1, 1000 / rate);
}

const char* SdlWindow::RendererName() const {
    SDL_RendererInfo info;
    // The name is SDL's own string, not part of info, so the pointer outlives this local.
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) return info.name;
    return "?";
}

const SDL_Surface* SdlWindow::SoftwarePixels() const { return software_ ? SDL_GetWindowSurface(window_) : nullptr; }

// Undoes the fit made for drawing: with originX 100 and scale 2, drawable x 300 becomes (300 -
// 100) / 2 = 100. Nothing is clamped, so a touch in the letterbox gives a position below zero or
// past the game's size.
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
    // The half aims at the middle of the point: in a window 400 points wide with 800 pixels, x =
    // 10 becomes 10.5 * 2 = 21.
    return ToGame((static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(y) + 0.5f) * sy);
}

void SdlWindow::PumpEvents(TouchFeed& touches, KeyFeed& keys, const Hooks& hooks, int waitMs) {
    SDL_Event e;
    if (waitMs > 0 && SDL_WaitEventTimeout(&e, waitMs)) Handle(e, touches, keys, hooks);
    while (SDL_PollEvent(&e)) Handle(e, touches, keys, hooks);
}

namespace {
// The playing keys; the keypad's digits and Enter count as the others.
std::optional<Key> PlayingKey(SDL_Keycode sym, Uint16 mod) {
    switch (sym) {
        case SDLK_TAB: return (mod & KMOD_SHIFT) ? Key::BackTab : Key::Tab;
        case SDLK_1: case SDLK_KP_1: return Key::One;
        case SDLK_2: case SDLK_KP_2: return Key::Two;
        case SDLK_3: case SDLK_KP_3: return Key::Three;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Escape;
        default: return std::nullopt;
    }
}
}  // namespace

void SdlWindow::Handle(const SDL_Event& e, TouchFeed& touches, KeyFeed& keys, const Hooks& hooks) {
    int dw = 1, dh = 1;
    switch (e.type) {
        case SDL_QUIT:  // the close button of the last window, and SIGTERM / SIGINT
            if (hooks.quit) hooks.quit();
            break;
        case SDL_KEYDOWN: {
            if (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) break;  // the desktop's shortcuts
            const bool repeat = e.key.repeat != 0;
            if (e.key.keysym.sym == SDLK_p) {
                if (!repeat && hooks.togglePause) hooks.togglePause();
                break;
            }
            if (e.key.keysym.sym == SDLK_F11) {
                if (!repeat && hooks.toggleFullscreen) hooks.toggleFullscreen();
                break;
            }
            const std::optional<Key> key = PlayingKey(e.key.keysym.sym, e.key.keysym.mod);
            // Only the arrows and Tab repeat: a held digit or Escape is one press.
            const bool repeats = key && (*key == Key::Left || *key == Key::Right || *key == Key::Tab || *key == Key::BackTab);
            if (!key || held_ || (repeat && !repeats)) break;
            keys.Press(*key);
            break;
        }
        case SDL_APP_WILLENTERBACKGROUND:
            if (!minimised_ && hooks.pause) hooks.pause(true);
            minimised_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (minimised_ && hooks.pause) hooks.pause(false);
            minimised_ = false;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            stale_ = true;
            break;
        case SDL_WINDOWEVENT:
            // Shown, uncovered, resized, moved to another screen: what the window shows is drawn again.
            stale_ = true;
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
            if (held_ || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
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
                if (held_ || fingers_.count(id)) break;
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

void SdlWindow::Present(const Engine& engine) { Present(engine.BuildDrawList()); }

void SdlWindow::PresentOver(const Engine& under, const Engine& engine, int fromLayer) {
    over_.BuildOver(under.BuildDrawList(), engine, fromLayer);
    Present(over_);
}

void SdlWindow::Present(const DrawList& list) {
    int dw = gameWidth_, dh = gameHeight_;
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    // A frame that shows what the window already shows is not drawn again: a still screen costs
    // the engine's step and nothing more.
    if (!stale_ && &list == drawn_ && !list.Changed() && dw == drawnWidth_ && dh == drawnHeight_) return;
    if (software_) {
        // With no GPU the frame is painted straight into the window's own pixels, as the offscreen
        // picture is: SDL's generic software blits of the scaled sand and of the panels cost ten
        // times as much, and a frame that changes only some grains is painted only around them.
        // A new surface (the window resized) is taken as it comes.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!SceneRenderer::CanPaintDirectly(surface)) surface = nullptr;
        if (surface != painting_) {
            scene_->SetDirectSurface(surface);
            painting_ = surface;
        } else if (stale_) {
            scene_->Invalidate();
        }
    }
    stale_ = false;
    drawn_ = &list;
    drawnWidth_ = dw;
    drawnHeight_ = dh;
    ++presented_;
    view_ = FitScreen(gameWidth_, gameHeight_, dw, dh);
    scene_->Draw(list, gameWidth_, gameHeight_, view_);
    if (held_) {
        DrawPausedCard(dw, dh);
        if (painting_) scene_->Invalidate();  // the card lies over what was painted
    }
    SDL_RenderPresent(renderer_);
}

void SdlWindow::DrawPausedCard(int width, int height) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0x1B, 0x1C, 0x2B, 0xA0);
    SDL_RenderFillRect(renderer_, nullptr);
    // Sized by the game's screen as drawn, so the card looks the same at any window size.
    const float unit = view_.scale * static_cast<float>(gameHeight_) / 1920.0f;
    const struct {
        const char* text;
        float size;
        bool bold;
        float y;
    } lines[] = {{"PAUSED", 96.0f, true, -50.0f}, {"Press P to play on", 44.0f, false, 60.0f}};
    for (const auto& line : lines) {
        TTF_Font* font = fonts_->FontFor(line.text, std::max(1, static_cast<int>(std::lround(line.size * unit))), line.bold);
        SDL_Surface* text = font ? TTF_RenderUTF8_Blended(font, line.text, SDL_Color{0xFF, 0xF8, 0xEE, 0xFF}) : nullptr;
        if (!text) continue;
        if (SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, text)) {
            const SDL_Rect at{(width - text->w) / 2, height / 2 + static_cast<int>(std::lround(line.y * unit)) - text->h / 2, text->w,
                              text->h};
            SDL_RenderCopy(renderer_, texture, nullptr, &at);
            SDL_DestroyTexture(texture);
        }
        SDL_FreeSurface(text);
    }
}

std::string SdlWindow::Title() const { return SDL_GetWindowTitle(window_); }

void SdlWindow::Hide() {
    SDL_HideWindow(window_);
    // Pumped so that the window system hears of it now, not when the process has ended.
    SDL_PumpEvents();
}

void SdlWindow::SetIcon(const Picture& picture) {
    if (SDL_Surface* surface = PictureSurface(picture)) {
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }
}

bool SdlWindow::Fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

bool SdlWindow::SetFullscreen(bool on, std::string* error) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) return true;
    if (error) *error = SDL_GetError();
    return false;
}
