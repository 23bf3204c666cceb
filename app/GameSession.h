// One running game: the data folder's services, the engine and the loaded scene.
// The headless runner, the window, the bot and the tests all drive the game through this.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "engine/Engine.h"
#include "engine/FixedScreen.h"
#include "app/FrameTimes.h"
#include "app/PlatformStores.h"
#include "platform/AppSettings.h"

class SeededRandom;
class VirtualDateTime;
class SystemDateTime;
class FixedReachability;
class LoggedVibration;
class LocalAdService;
class JsonlAnalytics;
class LocalPushService;
class LocalReviewService;
class StoredPermissions;
class ReplayRecorder;
class GameRecordings;
class ReplayPlayer;
class ObservedAnalytics;

struct SessionConfig {
    std::string dataDir;
    unsigned long long seed = 1;
    bool headless = true;              // virtual clock, virtual wall clock, settable network
    std::string wallclock = "2026-01-01 12:00:00";
    std::map<std::string, std::string> launchExtras;
    const Screen* screen = nullptr;    // the window's size; a fixed 1080 x 1920 screen when null
    AudioSystem* audio = nullptr;      // the device's mixer; recorded cues when null
    DesktopWindow* desktop = nullptr;  // the desktop window's keyboard and full screen; none when null
    std::function<void(int milliseconds)> vibrate;  // the device's vibration; only logged when empty
    // In the window: permission requests wait for the device's own prompt instead of the placeholder.
    bool devicePermissionPrompt = false;
    bool echoLog = false;
    // Records every game of this start in the data folder's replays/ (app/GameRecordings.h): the
    // window and the browser.
    bool recordGames = false;
    // Headless too, the permission prompt and the store-review dialog wait for the player's taps,
    // as in the window: a replay of a window's run, whose taps on them must land as they did.
    bool playerPrompts = false;
    // The folder is thrown away with the session (a recording played back): its stores flush
    // nothing to the disk and keep the preferences in memory (app/PlatformStores.h).
    bool scratchFolder = false;
    // Offers "Watch best game" (app/ReplayPlayer.h); off in the session that plays one back.
    bool playback = true;
    // Reads one environment variable for the service settings; the process's environment when unset.
    std::function<const char*(const char*)> getenv;
};

class GameSession {
public:
    // Opens the data folder and its stores; nullptr with a clear `error` naming the path when the
    // folder cannot be created or written.
    static std::unique_ptr<GameSession> Create(const SessionConfig& config, std::string* error);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Builds the game scene (call once; later loads are the game's own reloads).
    void LoadScene();
    // How many times the scene has been built: a reload makes every object new, even where the
    // new one happens to take the old one's address.
    long long SceneLoads() const { return sceneLoads_; }
    // Whether a frame has run since the scene was last built: its objects start in that frame, so
    // before it nothing a player could see or press is there yet.
    bool SceneStarted() const { return engine_->GameClock().FrameCount() > loadFrame_; }
    // One frame of `seconds` real time (headless: exactly 1/30 s).
    void RunFrame(double seconds = kHeadlessFrameSeconds);
    void RunFrames(long long frames);
    // Times every frame run from now on into `times` (nullptr: stop); the bot's report uses it.
    void TimeFrames(FrameTimes* times) { times_ = times; }
    // Called after every frame the session runs (the soak's checks); empty: none.
    void SetAfterFrame(std::function<void()> afterFrame) { afterFrame_ = std::move(afterFrame); }
    // Writes the input of every frame run from now on, and the pauses, focus changes and quits,
    // to `recorder` (nullptr: stop). The recorder outlives the session or is unset first.
    void SetRecorder(ReplayRecorder* recorder);
    ReplayRecorder* Recorder() const { return recorder_; }
    // This start's recording of its games, when the session records them (nullptr otherwise, or
    // when it could not be written).
    GameRecordings* Recordings() { return recordings_.get(); }
    // The player of recorded games behind "Watch best game"; nullptr in a played-back session.
    ReplayPlayer* Player() { return player_.get(); }
    // A played-back game to draw under this scene's overlays from `*fromLayer` up; nullptr when
    // none is shown (every painter asks).
    const Engine* PlaybackShown(int* fromLayer) const;
    // Frames run so far, and the length of the last one.
    long long FramesRun() const { return framesRun_; }
    double LastFrameSeconds() const { return lastFrameSeconds_; }
    // A pause (the app going to the background) waits for the stores' writes to reach the disk.
    void Pause(bool paused);
    void Focus(bool focused);
    // The quit callbacks, as when the app is closed; the stores are flushed after them, and every
    // write handed to the background has reached the disk when it returns.
    void Quit();
    // Waits for every write handed to the background so far, reporting its failures in the log.
    void FinishWrites();

    Engine& GetEngine() { return *engine_; }
    // The engine's touch input, where scripted and bot fingers go in.
    TouchQueue& Touches() { return engine_->Input(); }
    PreferenceStore& Prefs() { return *stores_.prefs; }
    DataFolder& Files() { return *stores_.files; }
    JsonlAnalytics& Analytics() { return *analytics_; }
    LocalAdService& Ads() { return *ads_; }
    LocalPushService& Push() { return *push_; }
    LocalReviewService& Review() { return *review_; }
    StoredPermissions& Permissions() { return *permissions_; }
    RecordingAudio* Recorded() { return recordedAudio_.get(); }
    // Headless only: the settable network and the movable wall clock (nullptr in window mode).
    FixedReachability* FixedNetwork() { return fixedNetwork_.get(); }
    VirtualDateTime* VirtualClock() { return virtualClock_.get(); }
    const std::string& DataDir() const { return dataDir_; }
    const Screen& GetScreen() const { return *screen_; }
    const AppSettings& Settings() const { return settings_; }
    // Whether the player answers the prompts with taps (the window; a replay of one).
    bool PlayerPrompts() const;
    // The device's own permission prompt (the browser's) was answered: the waiting request is
    // answered so, and the answer recorded where it came, between frames, so that a replay answers
    // it the same.
    void AnswerDevicePrompt(bool grant);

private:
    GameSession() = default;

    // First, so that it goes last: the folder stays this session's until its last write is done.
    FolderClaim folderClaim_;
    std::string dataDir_;
    std::function<void()> afterFrame_;
    FixedScreen fixedScreen_;
    const Screen* screen_ = nullptr;
    std::unique_ptr<GameLog> bootLog_;
    PlatformStores stores_;
    std::unique_ptr<SeededRandom> random_;
    std::unique_ptr<VirtualDateTime> virtualClock_;
    std::unique_ptr<SystemDateTime> systemClock_;
    std::unique_ptr<FixedReachability> fixedNetwork_;
    std::unique_ptr<NetworkReachability> realNetwork_;
    std::unique_ptr<LoggedVibration> vibration_;
    std::unique_ptr<LocalAdService> ads_;
    std::unique_ptr<JsonlAnalytics> analytics_;
    std::unique_ptr<ObservedAnalytics> observedAnalytics_;
    std::unique_ptr<LocalPushService> push_;
    std::unique_ptr<LocalReviewService> review_;
    std::unique_ptr<StoredPermissions> permissions_;
    AppSettings settings_;
    bool interactive_ = false;
    std::unique_ptr<RecordingAudio> recordedAudio_;
    std::unique_ptr<Engine> engine_;
    long long sceneLoads_ = 0;
    long long loadFrame_ = 0;
    FrameTimes* times_ = nullptr;
    ReplayRecorder* recorder_ = nullptr;
    bool recordGames_ = false;
    unsigned long long seed_ = 1;
    std::unique_ptr<GameRecordings> recordings_;
    std::unique_ptr<ReplayPlayer> player_;
    long long framesRun_ = 0;
    double lastFrameSeconds_ = 0.0;
    std::size_t heldTouches_ = 0;  // touch events the last frame held back for a later one
};
