// The desktop window: a portrait SDL2 window, its renderer, and its events turned into the
// engine's finger events (TouchFeed) and the app lifecycle.
//
// What it is for: the window mode. The game's screen is the window's drawable size in pixels at
// creation (high-DPI aware); later resizes, and full screen, letterbox that screen into the window,
// drawn at the window's real pixel size so text and edges stay sharp. The left mouse button is
// finger 0; SDL finger events are fingers 1, 2, ... in the order they go down. Positions reach the
// engine in game-screen pixels; the engine decides what a finger hits (buttons included). The
// playing keys go to the engine's key feed (1 2 3, the arrows with their repeats, Space, Enter and
// the keypad's Enter, Escape); P and F11 are the window's own (pause, full screen), and keys held
// with Ctrl, Alt or the system key are left to the desktop.
// The window's class is `appId` (X11's WM_CLASS, Wayland's app id), the name of the launcher, so a
// dock shows the window under its launcher's icon.
// Limitations: one window; no rotation (the game is portrait).
// Dependencies: SDL2, the SDL scene renderer, the engine's touch and key feeds.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "backends/sdl/SdlSceneRenderer.h"
#include "engine/KeyFeed.h"
#include "engine/TouchFeed.h"

struct SDL_Window;
union SDL_Event;
class FontSet;

class SdlWindow {
public:
    struct Hooks {
        std::function<void(bool)> pause;   // minimised or hidden (true), back (false)
        std::function<void(bool)> focus;
        std::function<void()> quit;        // the close button, SIGTERM, SIGINT
        std::function<void()> togglePause;       // P
        std::function<void()> toggleFullscreen;  // F11
    };

    enum class Failure { None, NoDisplay, NoFont, Other };

    // Opens a window of width × height points; nullptr with a message when it cannot. `appId` is
    // the window's class unless SDL_VIDEO_X11_WMCLASS or SDL_VIDEO_WAYLAND_WMCLASS says otherwise.
    static std::unique_ptr<SdlWindow> Open(const std::string& title, const std::string& appId, int width, int height,
                                           std::string* error, Failure* failure);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The game's screen: the drawable size when the window was made.
    int GameWidth() const { return gameWidth_; }
    int GameHeight() const { return gameHeight_; }
    bool Minimised() const { return minimised_; }
    // The display's frame period in milliseconds (its refresh rate; 60 Hz where it tells none).
    int DisplayPeriodMs() const;

    // Handles every waiting event; waits up to `waitMs` for the first one (0: do not wait).
    void PumpEvents(TouchFeed& touches, KeyFeed& keys, const Hooks& hooks, int waitMs = 0);
    // While held (paused), no finger goes down and no playing key reaches the game; fingers that are
    // down may still move and come up, so none is left down when play goes on.
    void SetHeld(bool held) {
        held_ = held;
        stale_ = true;
    }
    // Draws the scene and shows it; while held, dimmed under a "Paused" card. A frame whose draw
    // list shows nothing new (engine/DrawList.h) is neither drawn nor shown, unless the window was
    // uncovered, resized or reset since.
    void Present(const Engine& engine);
    // Draws `under` (a played-back scene) and over it the overlays of `engine` from `fromLayer` up,
    // as Present does.
    void PresentOver(const Engine& under, const Engine& engine, int fromLayer);
    // How many frames the window has drawn and shown.
    long long Presented() const { return presented_; }
    const char* RendererName() const;
    // With no GPU (SDL's software renderer), the window's own pixels; null otherwise.
    const struct SDL_Surface* SoftwarePixels() const;
    const SceneRenderer& Scene() const { return *scene_; }
    std::string Title() const;
    // Takes the window off the screen at once (the app is closing).
    void Hide();
    // The window's icon (the picture is copied).
    void SetIcon(const Picture& picture);
    bool Fullscreen() const;
    // Fills the screen it is on (the desktop's own resolution, no mode change) or gives the window
    // back its size; false with SDL's reason when it could not.
    bool SetFullscreen(bool on, std::string* error = nullptr);

private:
    SdlWindow() = default;
    void Handle(const SDL_Event& e, TouchFeed& touches, KeyFeed& keys, const Hooks& hooks);
    void Present(const DrawList& list);
    void DrawPausedCard(int width, int height);
    Vector2 ToGame(float drawableX, float drawableY) const;
    Vector2 FromWindowPoints(int x, int y) const;

    SDL_Window* window_ = nullptr;
    struct SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<FontSet> fonts_;
    std::unique_ptr<SceneRenderer> scene_;
    int gameWidth_ = 0;
    int gameHeight_ = 0;
    ViewTransform view_;
    bool minimised_ = false;
    bool held_ = false;
    bool stale_ = true;  // what the window shows must be drawn again
    int drawnWidth_ = 0, drawnHeight_ = 0;
    long long presented_ = 0;
    bool software_ = false;                 // SDL's software renderer: no GPU
    struct SDL_Surface* painting_ = nullptr;  // the window's surface the scene paints straight into
    DrawList over_;                    // a played-back scene with the overlays over it
    const DrawList* drawn_ = nullptr;  // the list of the frame the window shows
    bool mouseDown_ = false;
    int nextFinger_ = 1;
    std::map<long long, int> fingers_;  // SDL finger id to our finger number
};
