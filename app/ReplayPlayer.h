// Watching a recorded game again (platform/Playback.h): the recording is played by a second game
// session of its own, headless, on a temporary folder that goes when the watching ends, so that
// nothing of the player's folder, preferences, gems or scores changes and no analytics event or ad
// reaches the player's services. The owner's frames drive it: each one plays on as much of the
// recording as that much real time (times the speed) held; finding the game's first frame first
// runs the recording unseen, a bounded share of each frame at a time.
#pragma once

#include <climits>
#include <memory>
#include <sstream>
#include <string>

#include "app/Script.h"
#include "engine/FixedScreen.h"
#include "platform/Playback.h"

class Engine;
class GameSession;
class ScriptRunner;

class ReplayPlayer final : public GamePlayback {
public:
    explicit ReplayPlayer(GameSession& owner);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // The next watch plays this replay file whole instead of the best game (`grainline replay
    // FILE`, a file opened in the browser).
    void SetFile(std::string path) { file_ = std::move(path); }

    bool WatchBest(SceneObject& screen, std::string* why) override;
    void Leave() override;
    void SetPaused(bool paused) override { paused_ = paused; }
    void SetSpeed(int times) override { speed_ = times == 2 || times == 4 ? times : 1; }
    State GetState() const override { return state_; }
    bool Paused() const override { return paused_; }
    int Speed() const override { return speed_; }
    float Progress() const override;
    long long Score() const override;
    long long FinalScore() const override;
    std::string FilePath() const override { return path_; }
    bool WatchingBest() const override { return best_; }

    // The owner's frame of `seconds` has run.
    void Advance(double seconds);
    // The played-back scene to draw under the owner's overlays from `*fromLayer` up; nullptr when
    // nothing is shown.
    const Engine* Shown(int* fromLayer) const;
    // Why the last watch could not start ("" when it did).
    const std::string& Problem() const { return problem_; }
    // The session playing the recording (tests); nullptr when idle.
    GameSession* Played() { return played_.get(); }

private:
    bool Load(const std::string& path, long long start, long long end, long long finalScore, std::string* why);
    // Carries the recording on until one more frame has run; false at its end.
    bool RunOneFrame();
    void HideAds();
    // Runs one frame past the recorded game over while its game-over card is still counting; false
    // once it has finished (or for a replay opened from a file, which ends where the file does).
    bool RunOn();
    bool CardCounted() const;

    GameSession& owner_;
    std::string file_;
    std::string path_;
    std::string problem_;
    Script script_;
    std::string folder_;  // the played session's temporary folder
    std::unique_ptr<FixedScreen> screen_;
    std::unique_ptr<GameSession> played_;
    std::ostringstream errors_;
    std::unique_ptr<ScriptRunner> runner_;
    std::size_t line_ = 0;
    long long framesLeft_ = 0;  // of the `frames` line at line_
    long long adsHiddenIn_ = -1;
    long long runOnFrames_ = 0;  // run past the recorded end  // the played scene's load whose ads are hidden
    long long start_ = 0;
    long long end_ = LLONG_MAX;
    long long total_ = 0;
    long long finalScore_ = -1;
    SceneObject* shownUnder_ = nullptr;
    State state_ = State::Idle;
    bool paused_ = false;
    bool best_ = false;
    int speed_ = 1;
    double owed_ = 0.0;
};
