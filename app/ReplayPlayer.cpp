#include "app/ReplayPlayer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "Scripts/NumberFormat.h"
#include "Scripts/PixelBoard.h"
#include "app/GameRecordings.h"
#include "app/GameSession.h"
#include "app/Replay.h"
#include "app/ScriptRunner.h"
#include "app/SessionInput.h"
#include "platform/Json.h"
#include "engine/Overlays.h"

namespace {
// Finding the game's first frame runs the recording unseen: in a window at most this much of each
// frame's time; headless (where every run must come out the same) this many frames of it.
constexpr double kFindingSecondsPerFrame = 0.012;
constexpr long long kFindingFramesPerFrame = 90;
// A stall of the owner's frames (a breakpoint, a minimised window) is not played through at once.
constexpr double kMostOwedSeconds = 0.25;
// After the best game's recorded game over the played game runs on, with no input, until its
// game-over card has counted the score up (a second), and never longer than this.
constexpr long long kMostRunOnFrames = 4 * 30;

// How many frames a recorded line runs.
long long FramesOf(const ScriptLine& line) {
    const std::string name = CommandName(line.command);
    if (name == "frames") {
        const JsonValue* n = line.command.Get("frames");
        return n && n->IsInt() && n->AsInt() > 0 ? n->AsInt() : 0;
    }
    return name == "step" || name == "press" || name == "ad" ? 1 : 0;
}
}  // namespace

ReplayPlayer::ReplayPlayer(GameSession& owner) : owner_(owner) {}

ReplayPlayer::~ReplayPlayer() { Leave(); }

bool ReplayPlayer::WatchBest(SceneObject& screen, std::string* why) {
    Leave();
    shownUnder_ = &screen;
    // A file asked for is played once; the next watch is of the best game again.
    if (!file_.empty()) {
        best_ = false;
        return Load(std::exchange(file_, {}), 0, LLONG_MAX, -1, why);
    }
    best_ = true;
    // This start may be writing the best game's file still, and best.json after it: what it has
    // recorded goes to the disk first.
    if (GameRecordings* recordings = owner_.Recordings()) recordings->Recorder().Sync();
    std::string problem;
    const auto best = GameRecordings::ReadBest(owner_.Files(), &problem);
    if (!best) {
        problem_ = problem.empty() ? "No game recorded yet: play one first" : "The best game's record is damaged";
        if (why) *why = problem_;
        return false;
    }
    return Load(GameRecordings::Folder(owner_.DataDir()) + "/" + best->file, best->start, best->end, best->score, why);
}

bool ReplayPlayer::Load(const std::string& path, long long start, long long end, long long finalScore, std::string* why) {
    auto fail = [&](std::string text) {
        problem_ = text;
        if (why) *why = std::move(text);
        Leave();
        return false;
    };
    ScriptReadResult read = ReadScriptFile(path);
    if (!read.ok) return fail("This recording cannot be read");
    std::string problem;
    const auto header = read.script.lines.empty() ? std::nullopt : ReadReplayHeader(read.script.lines.front().command, &problem);
    if (!header) return fail("This file is not a Grainline replay");
    // Another version plays other rules: it would show another game, so it is not played at all.
    if (problem = ReplayVersionProblem(*header); !problem.empty()) {
        problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
        owner_.GetEngine().Logs().Warning("Replay " + path + ": " + problem);
        return fail(problem);
    }
    script_ = std::move(read.script);
    total_ = 0;
    for (const ScriptLine& line : script_.lines) total_ += FramesOf(line);
    start_ = std::max<long long>(0, start);
    end_ = std::min(end, total_);
    finalScore_ = finalScore;

    std::string folder = (std::filesystem::temp_directory_path() / "grainline-playback-XXXXXX").string();
    if (!mkdtemp(folder.data())) return fail("There is no room to play the recording");
    folder_ = folder;
    // Laid out as a headless replay of the file lays it out.
    const FrameSize frame = GameFrameFor(header->screenWidth, header->screenHeight);
    screen_ = std::make_unique<FixedScreen>(frame.width, frame.height);
    SessionConfig config;
    config.dataDir = folder_;
    config.seed = header->seed;
    config.headless = true;
    if (!header->wallclock.empty()) config.wallclock = header->wallclock;
    config.screen = screen_.get();
    config.playback = false;
    config.scratchFolder = true;
    config.playerPrompts = header->playerPrompts || header->devicePrompts;
    config.devicePermissionPrompt = header->devicePrompts;
    config.getenv = [](const char*) -> const char* { return nullptr; };
    std::string error;
    played_ = GameSession::Create(config, &error);
    if (!played_) return fail("The recording cannot be played: " + error);
    runner_ = std::make_unique<ScriptRunner>(*played_, errors_);
    runner_->SetKiller([](int) {});
    if (!runner_->Begin(script_)) return fail("The recording cannot be played");
    line_ = 0;
    framesLeft_ = 0;
    runOnFrames_ = 0;
    adsHiddenIn_ = -1;
    owed_ = 0.0;
    paused_ = false;
    speed_ = 1;
    path_ = path;
    problem_.clear();
    state_ = start_ > 1 ? State::Finding : State::Playing;
    return true;
}

void ReplayPlayer::Leave() {
    runner_.reset();
    played_.reset();
    screen_.reset();
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        folder_.clear();
    }
    script_ = {};
    state_ = State::Idle;
    shownUnder_ = nullptr;
    path_.clear();
}

void ReplayPlayer::HideAds() {
    // The recorded game's ads and banner still come and go (its taps on them must land as they did),
    // drawn at no opacity: watching shows no ad.
    if (played_->SceneLoads() == adsHiddenIn_) return;
    adsHiddenIn_ = played_->SceneLoads();
    if (SceneObject* ads = played_->GetEngine().Find("ServiceOverlay")) ads->SetAlpha(0.0f);
}

bool ReplayPlayer::RunOneFrame() {
    HideAds();
    while (line_ < script_.lines.size() && !runner_->QuitDone()) {
        if (framesLeft_ > 0) {
            played_->RunFrame(kHeadlessFrameSeconds);
            HideAds();
            if (--framesLeft_ == 0) ++line_;
            return true;
        }
        const ScriptLine& line = script_.lines[line_];
        if (CommandName(line.command) == "frames") {
            framesLeft_ = FramesOf(line);
            if (framesLeft_ == 0) ++line_;
            continue;
        }
        const long long before = played_->FramesRun();
        runner_->RunLine(script_, line_);
        ++line_;
        HideAds();
        if (played_->FramesRun() > before) return true;
    }
    return false;
}

void ReplayPlayer::Advance(double seconds) {
    if (!played_ || state_ == State::Ended || state_ == State::Idle) return;
    if (state_ == State::Finding) {
        const bool headless = owner_.VirtualClock() != nullptr;
        const auto began = std::chrono::steady_clock::now();
        for (long long n = 0; played_->FramesRun() < start_ - 1; ++n) {
            if (headless ? n >= kFindingFramesPerFrame
                         : std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() > kFindingSecondsPerFrame)
                return;
            if (!RunOneFrame()) {
                state_ = State::Ended;
                return;
            }
        }
        state_ = State::Playing;
        owed_ = 0.0;
        return;
    }
    if (paused_) return;
    owed_ = std::min(owed_ + seconds * speed_, kMostOwedSeconds * speed_);
    while (owed_ > 0.0) {
        if (played_->FramesRun() >= end_ ? !RunOn() : !RunOneFrame()) {
            state_ = State::Ended;
            return;
        }
        owed_ -= played_->LastFrameSeconds();
    }
}

bool ReplayPlayer::CardCounted() const {
    const SceneObject* label = played_->GetEngine().Find("gameOverScreenScore");
    const TextLabel* text = label ? label->GetComponent<TextLabel>() : nullptr;
    return !text || text->text == FormatN0(Score());
}

bool ReplayPlayer::RunOn() {
    // What the player did after the game over (a restart, the menu) is another game's: the card
    // only finishes what it was showing.
    if (!best_ || runOnFrames_ >= kMostRunOnFrames || CardCounted()) return false;
    played_->RunFrame(kHeadlessFrameSeconds);
    HideAds();
    ++runOnFrames_;
    return true;
}

const Engine* ReplayPlayer::Shown(int* fromLayer) const {
    if (!played_ || state_ == State::Finding || !shownUnder_) return nullptr;
    const int layer = OverlayStack::LayerOf(*shownUnder_);
    if (layer == 0) return nullptr;
    if (fromLayer) *fromLayer = layer;
    return &played_->GetEngine();
}

float ReplayPlayer::Progress() const {
    if (!played_) return 0.0f;
    const long long at = played_->FramesRun();
    if (state_ == State::Finding) return start_ > 1 ? static_cast<float>(at) / static_cast<float>(start_ - 1) : 1.0f;
    if (state_ == State::Ended) return 1.0f;
    const long long length = end_ - start_;
    return length > 0 ? std::clamp(static_cast<float>(at - start_) / static_cast<float>(length), 0.0f, 1.0f) : 1.0f;
}

long long ReplayPlayer::Score() const {
    if (!played_) return 0;
    PixelBoard* board = FindBoard(played_->GetEngine());
    return board ? board->GetCurrentScore() : 0;
}

long long ReplayPlayer::FinalScore() const { return finalScore_ >= 0 ? finalScore_ : Score(); }
