// What a desktop window offers beyond a phone's screen: a keyboard to play with, and a full-screen
// mode that is the player's choice.
//
// Present only in the desktop window (`Scene::Desktop()`); headless runs and the browser have none,
// so a scene built there has no full-screen switch and no keys to mention. The window keeps the
// choice in the preference store as "FullscreenToggle" (1 full screen, 0 or missing a window) and
// opens the same way at the next start; F11 goes through here too, so the settings switch shows
// the window as it is, whoever changed it. Main thread only.
#pragma once

class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;
    // Whether the window fills the screen now.
    virtual bool Fullscreen() const = 0;
    // Fills the screen (or gives the window its own size back) and keeps the choice.
    virtual void SetFullscreen(bool on) = 0;
};
