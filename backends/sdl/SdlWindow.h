// The desktop window: a portrait SDL2 window, its renderer, and its events turned into the
// engine's finger events (TouchFeed) and the app lifecycle.
//
// What it is for: the window mode. The game's screen is the window's drawable size in pixels at
// creation (high-DPI aware); later resizes letterbox that screen into the window, drawn at the
// window's real pixel size so text and edges stay sharp. The left mouse button is finger 0; SDL
// finger events are fingers 1, 2, ... in the order they go down. Positions reach the engine in
// game-screen pixels; the engine decides what a finger hits (buttons included).
// Limitations: one window; no rotation (the game is portrait).
// Dependencies: SDL2, the SDL scene renderer, the engine's touch feed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "backends/sdl/SdlSceneRenderer.h"
#include "engine/TouchFeed.h"

struct SDL_Window;
union SDL_Event;
class FontSet;

class SdlWindow {
public:
    struct Hooks {
        std::function<void(bool)> pause;   // minimised or hidden (true), back (false)
        std::function<void(bool)> focus;
        std::function<void()> quit;        // the close button, Escape, SIGTERM
    };

    enum class Failure { None, NoDisplay, NoFont, Other };

    // Opens a window of width × height points; nullptr with a message when it cannot.
    static std::unique_ptr<SdlWindow> Open(const std::string& title, int width, int height, std::string* error,
                                           Failure* failure);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The game's screen: the drawable size when the window was made.
    int GameWidth() const { return gameWidth_; }
    int GameHeight() const { return gameHeight_; }
    bool Minimised() const { return minimised_; }

    // Handles every waiting event; waits up to `waitMs` for the first one (0: do not wait).
    void PumpEvents(TouchFeed& touches, const Hooks& hooks, int waitMs = 0);
    // Draws the scene and shows it.
    void Present(const Engine& engine);
    const char* RendererName() const;

private:
    SdlWindow() = default;
    void Handle(const SDL_Event& e, TouchFeed& touches, const Hooks& hooks);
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
    bool mouseDown_ = false;
    int nextFinger_ = 1;
    std::map<long long, int> fingers_;  // SDL finger id to our finger number
};
