// The window mode: the game in a portrait desktop window with sound, mouse, touch and keyboard.
#pragma once

#include <memory>
#include <string>

#include "backends/sdl/SdlWindow.h"
#include "platform/Desktop.h"

struct Options;
class GameSession;
class SdlMixer;
class FixedScreen;
class ReplayRecorder;

// Runs until the window is closed (or SIGTERM, SIGINT); returns the exit code: 0 after a normal
// close, 2 when there is no display or no usable font (the message says what to do).
int RunWindowMode(const Options& options);

// One game in a window, stepped by RunWindowMode and by the tests.
//
// P pauses (the game is told as when the window is minimised, and saves) and shows the paused card
// over the last frame until P again; F11 and the settings switch fill the screen or leave it, and
// the choice ("FullscreenToggle") is kept for the next start. A close or SIGTERM ends it at once:
// the window and its sound go first, then the game's quit callbacks save the game, every write
// reaches the disk and the log's last line says so.
class WindowGame final : public DesktopWindow {
public:
    // Opens the window and the game on its data folder; nullptr with `error` and the exit code for
    // it in `exitCode` when it cannot.
    static std::unique_ptr<WindowGame> Open(const Options& options, std::string* error, int* exitCode);
    ~WindowGame() override;
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    // Handles every waiting event and runs one frame for the real time since the last one. While
    // paused or minimised no frame runs: it waits up to `idleWaitMs` for an event instead. False
    // once the window has been closed.
    bool Step(int idleWaitMs = 100);
    // Handles events as they come until `seconds` (of SDL's performance counter) or a close; the
    // wait between two frames, which a close or SIGTERM cuts short. False once closed.
    bool WaitUntil(double seconds);
    // The end (also from the destructor): window and sound gone, the game's quit, its writes done.
    void Finish();

    // False when a recording asked for with --record could not be written whole (`error` says why).
    bool RecordingFinished(std::string* error) const;
    bool Held() const { return held_; }
    GameSession& Session() { return *session_; }
    SdlWindow& Window() { return *window_; }

    // DesktopWindow.
    bool Fullscreen() const override;
    void SetFullscreen(bool on) override;

private:
    WindowGame() = default;
    void TogglePause();
    void TellPause();
    SdlWindow::Hooks MakeHooks();

    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<SdlMixer> mixer_;
    std::unique_ptr<FixedScreen> screen_;
    // Before the session, so that it outlives the session's use of it.
    std::unique_ptr<ReplayRecorder> recorder_;
    std::string recordingError_;
    bool recordingFailed_ = false;
    std::unique_ptr<GameSession> session_;
    bool running_ = true;
    bool finished_ = false;
    bool held_ = false;    // paused with P
    bool away_ = false;    // minimised or hidden
    bool paused_ = false;  // what the game was last told
    double last_ = 0.0;
    double carried_ = 0.0;  // the part of a millisecond the last frame left to the next
};
