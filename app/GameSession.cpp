#include "app/GameSession.h"

#include <cstdlib>

#include "app/SessionInput.h"
#include "app/GameRecordings.h"
#include "app/Replay.h"
#include "app/ReplayPlayer.h"
#include "platform/Json.h"

#include "services/DateText.h"
#include "scene/GameScene.h"
#include "scene/SceneUiBuilder.h"
#include "services/FixedReachability.h"
#include "services/JsonlAnalytics.h"
#include "services/LocalAdService.h"
#include "services/LocalPushService.h"
#include "services/LocalReviewService.h"
#include "services/LocalServiceOverlay.h"
#include "services/ServiceSettings.h"
#include "services/LoggedVibration.h"
#include "services/SeededRandom.h"
#include "services/StoredPermissions.h"
#include "services/SystemDateTime.h"
#include "services/VirtualDateTime.h"

// The game's analytics, heard on their way: this start's recording notes where each game starts
// and ends.
class ObservedAnalytics final : public AnalyticsService {
public:
    explicit ObservedAnalytics(GameSession& session, AnalyticsService& inner) : session_(session), inner_(inner) {}
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override {
        inner_.LogEvent(name, parameters);
        if (GameRecordings* recordings = session_.Recordings()) {
            const DateTimeService* clock = session_.GetEngine().GetServices().dateTime;
            recordings->Note(name, parameters, session_.FramesRun(), clock ? clock->Format(clock->Now()) : "");
        }
    }

private:
    GameSession& session_;
    AnalyticsService& inner_;
};

std::unique_ptr<GameSession> GameSession::Create(const SessionConfig& config, std::string* error) {
    // A folder that is there but cannot be written (read-only, a full disk) still plays: every
    // failed save is reported, in the log, on standard error and once on screen.
    std::string unwritable;
    if (!PrepareDataFolder(config.dataDir, error, &unwritable)) return nullptr;

    std::unique_ptr<GameSession> s(new GameSession());
    // Claimed before anything in the folder is touched: a second copy must not turn the running
    // one's log over or take its temporary files for leftovers.
    std::string claimWarning;
    if (!ClaimDataFolder(config.dataDir, s->folderClaim_, error, &claimWarning)) return nullptr;
    s->dataDir_ = config.dataDir;
    s->screen_ = config.screen ? config.screen : &s->fixedScreen_;
    s->engine_ = std::make_unique<Engine>(Services{}, *s->screen_);
    Engine& engine = *s->engine_;
    GameLog& log = engine.Logs();
    std::string logError;
    log.SetEcho(config.echoLog);
    // Without its file the log still keeps every line in memory and sends warnings to standard error.
    if (!log.OpenFile(config.dataDir + "/log.txt", &logError)) log.Warning(logError);
    if (!unwritable.empty()) log.Warning(unwritable + "; the game is not saved until it can be");
    if (!claimWarning.empty()) log.Warning(claimWarning);

    if (!(config.scratchFolder ? OpenScratchStores(config.dataDir, log, s->stores_, error)
                               : OpenPlatformStores(config.dataDir, log, s->stores_, error)))
        return nullptr;
    s->random_ = std::make_unique<SeededRandom>(config.seed);

    DateTimeService* clock = nullptr;
    NetworkReachability* network = nullptr;
    if (config.headless) {
        const auto start = ParseDateTime(config.wallclock).value_or(LocalDateTime{});
        s->virtualClock_ = std::make_unique<VirtualDateTime>(start, [&engine] { return engine.GameClock().RealTime(); });
        clock = s->virtualClock_.get();
        s->fixedNetwork_ = std::make_unique<FixedReachability>(true);
        network = s->fixedNetwork_.get();
    } else {
        s->systemClock_ = std::make_unique<SystemDateTime>();
        clock = s->systemClock_.get();
        s->realNetwork_ = MakeDeviceNetwork();
        network = s->realNetwork_.get();
    }
    s->vibration_ = std::make_unique<LoggedVibration>(log, config.vibrate);
    s->ads_ = std::make_unique<LocalAdService>(log);
    s->analytics_ = std::make_unique<JsonlAnalytics>(config.dataDir + "/analytics.jsonl", *clock, log, s->stores_.writer);
    s->observedAnalytics_ = std::make_unique<ObservedAnalytics>(*s, *s->analytics_);
    s->recordGames_ = config.recordGames;
    s->seed_ = config.seed;
    if (config.playback) s->player_ = std::make_unique<ReplayPlayer>(*s);
    s->push_ = std::make_unique<LocalPushService>(log, config.dataDir);
    s->push_->Token();  // made (or read back) at start-up, as the device registers when the app starts
    s->review_ = std::make_unique<LocalReviewService>(log);
    s->permissions_ = std::make_unique<StoredPermissions>(*s->stores_.prefs, log);
    s->permissions_->SetLaunchExtras(config.launchExtras);
    // In the window the player answers prompts and drops push messages into the folder; headless,
    // the script does both.
    s->interactive_ = !config.headless || config.playerPrompts;
    s->push_->SetWatchFolder(!config.headless);
    s->review_->SetInteractive(s->interactive_);
    s->permissions_->SetInteractive(s->interactive_);
    s->permissions_->SetDevicePrompt(config.devicePermissionPrompt);
    s->settings_ = LoadServiceSettings(config.dataDir, log, config.getenv ? config.getenv : [](const char* name) -> const char* {
        return std::getenv(name);
    });
    AudioSystem* audio = config.audio;
    if (!audio) {
        s->recordedAudio_ = std::make_unique<RecordingAudio>(&log);
        audio = s->recordedAudio_.get();
    }

    Services services;
    services.prefs = s->stores_.prefs.get();
    services.files = s->stores_.files.get();
    services.random = s->random_.get();
    services.audio = audio;
    services.dateTime = clock;
    services.network = network;
    services.vibration = s->vibration_.get();
    services.ads = s->ads_.get();
    services.analytics = s->observedAnalytics_.get();
    services.push = s->push_.get();
    services.review = s->review_.get();
    services.permissions = s->permissions_.get();
    services.savedGames = s->stores_.savedGames.get();
    services.settings = &s->settings_;
    services.desktop = config.desktop;
    services.playback = s->player_.get();
    engine.SetServices(services);
    const auto realTime = [&engine] { return engine.GameClock().RealTime(); };
    s->ads_->SetRealClock(realTime);
    s->push_->SetRealClock(realTime);
    engine.AddEventSource(*s->ads_);
    engine.AddEventSource(*s->push_);
    engine.AddEventSource(*s->review_);
    // A desktop keyboard plays as one more finger over this board (the window feeds it keys).
    engine.Keyboard().SetLayout(KeyboardLayout());
    engine.Keyboard().SetBoard(KeyboardBoard(engine));
    // What the background writer met going wrong reaches the log at the next frame.
    if (s->stores_.pending) engine.AddEventSource(*s->stores_.pending);
    return s;
}

GameSession::~GameSession() {
    // A game being watched goes first: its session is a whole game of its own.
    if (player_) player_->Leave();
    // Every write reaches the disk, with its failures in the log, while the log is still there.
    FinishWrites();
    // The scene goes before the services it reaches.
    engine_.reset();
    if (recordings_) recordings_->Recorder().Finish(nullptr);
}

void GameSession::FinishWrites() {
    if (stores_.pending) stores_.pending->Finish();
}

namespace {
JsonValue AppLine(const char* what) {
    JsonValue line = JsonValue::MakeObject();
    line.Set("app", JsonValue(what));
    return line;
}
}  // namespace

void GameSession::SetRecorder(ReplayRecorder* recorder) {
    recorder_ = recorder;
    heldTouches_ = engine_->Input().Pending().size();
}

void GameSession::AnswerDevicePrompt(bool grant) {
    if (permissions_->PendingPrompt().empty()) return;
    JsonValue line = JsonValue::MakeObject();
    line.Set("prompt", JsonValue(grant ? "grant" : "deny"));
    if (recorder_) recorder_->Command(line);
    if (recordings_) recordings_->Recorder().Command(line);
    permissions_->AnswerPrompt(grant);
}

bool GameSession::PlayerPrompts() const { return interactive_ && !permissions_->DevicePrompt(); }

const Engine* GameSession::PlaybackShown(int* fromLayer) const {
    return player_ ? player_->Shown(fromLayer) : nullptr;
}

void GameSession::Focus(bool focused) {
    if (recorder_) recorder_->Command(AppLine(focused ? "focus" : "unfocus"));
    if (recordings_) recordings_->Recorder().Command(AppLine(focused ? "focus" : "unfocus"));
    engine_->SendFocus(focused);
}

void GameSession::Pause(bool paused) {
    if (recorder_) recorder_->Command(AppLine(paused ? "pause" : "resume"));
    if (recordings_) recordings_->Recorder().Command(AppLine(paused ? "pause" : "resume"));
    engine_->SendPause(paused);
    if (paused) FinishWrites();
}

void GameSession::LoadScene() {
    if (recordGames_ && !recordings_) {
        ReplayHeader header;
        header.version = std::string(BuildVersion());
        header.seed = seed_;
        header.screenWidth = screen_->Width();
        header.screenHeight = screen_->Height();
        const DateTimeService& clock = *engine_->GetServices().dateTime;
        header.wallclock = clock.Format(clock.Now());
        header.playerPrompts = PlayerPrompts();
        header.devicePrompts = interactive_ && permissions_->DevicePrompt();
        recordings_ = std::make_unique<GameRecordings>();
        if (!recordings_->Open(*this, header)) recordings_.reset();
        heldTouches_ = engine_->Input().Pending().size();
    }
    engine_->LoadScene([this](Scene& scene) {
        ++sceneLoads_;
        loadFrame_ = engine_->GameClock().FrameCount();
        BuildGameScene(scene);
        SceneUiBuilder ui(scene);
        LocalServiceOverlay::Build(scene, ui, *ads_, interactive_ && !permissions_->DevicePrompt() ? permissions_.get() : nullptr,
                                   interactive_ ? review_.get() : nullptr);
    });
}

void GameSession::RunFrame(double seconds) {
    ++framesRun_;
    lastFrameSeconds_ = seconds;
    if (recorder_ || recordings_) {
        // Only the events queued since the last frame: those it held back were written with it.
        const auto& pending = engine_->Input().Pending();
        std::vector<TouchQueue::Event> fresh;
        for (std::size_t i = heldTouches_ < pending.size() ? heldTouches_ : pending.size(); i < pending.size(); ++i)
            fresh.push_back(pending[i]);
        const ButtonRouter& buttons = engine_->Buttons();
        if (recorder_) recorder_->Frame(fresh, buttons.QueuedPresses(), ads_->QueuedFinish(), seconds, buttons.QueuedTaps());
        if (recordings_) {
            recordings_->Recorder().Frame(fresh, buttons.QueuedPresses(), ads_->QueuedFinish(), seconds, buttons.QueuedTaps());
            recordings_->CheckBound(engine_->Logs());
        }
    }
    if (!times_) {
        engine_->RunFrame(seconds);
    } else {
        const auto start = FrameTimes::Clock::now();
        engine_->RunFrame(seconds);
        times_->Add(FrameTimes::Clock::now() - start);
    }
    if (recorder_ || recordings_) heldTouches_ = engine_->Input().Pending().size();
    if (player_) player_->Advance(seconds);
    if (afterFrame_) afterFrame_();
}

void GameSession::RunFrames(long long frames) {
    for (long long i = 0; i < frames; ++i) RunFrame(kHeadlessFrameSeconds);
}

void GameSession::Quit() {
    if (recorder_) recorder_->Command(AppLine("quit"));
    if (recordings_) recordings_->Recorder().Command(AppLine("quit"));
    engine_->SendQuit();
    stores_.prefs->Save();
    FinishWrites();
}
