// Watching a recorded game again: the best game this device has recorded, played back behind a
// screen of the game's own (its bar), at the speed it was played or faster.
//
// The game only asks and steers; the app plays the recording in a scene of its own, on a folder of
// its own, so that a playback changes no preference, file, gem or score of the player's, logs no
// analytics event and shows no ad. While it plays, every painter draws the played-back scene and,
// over it, the overlays from `screen`'s layer up (the bar and whatever opens over it).
#pragma once

#include <string>

class SceneObject;

class GamePlayback {
public:
    enum class State {
        Idle,     // nothing is being watched
        Finding,  // running the recording up to the game's first frame, out of sight
        Playing,
        Ended,    // the game's last frame stays on the screen
    };

    virtual ~GamePlayback() = default;

    // Starts watching the best recorded game under `screen` (an open overlay); false with what to
    // tell the player (no game recorded yet, a recording of another version, a damaged file).
    virtual bool WatchBest(SceneObject& screen, std::string* why) = 0;
    // Stops watching and forgets the played-back scene.
    virtual void Leave() = 0;
    virtual void SetPaused(bool paused) = 0;
    // 1, 2 or 4 times the speed the game was played at.
    virtual void SetSpeed(int times) = 0;

    virtual State GetState() const = 0;
    virtual bool Paused() const = 0;
    virtual int Speed() const = 0;
    // How far through the game, 0 to 1 (while finding: how far the finding is).
    virtual float Progress() const = 0;
    // The score in the played-back game now, and the score it ended with.
    virtual long long Score() const = 0;
    virtual long long FinalScore() const = 0;
    // Where the recording being watched lies (its file in the data folder).
    virtual std::string FilePath() const = 0;
    // Whether it is the best game (not a replay opened from a file).
    virtual bool WatchingBest() const = 0;
};
