// The bot: plays whole games through the same touch input as a player and reports how they went.
//
// For each move it looks at what a player sees - the sand's surface and the shapes in the holders -
// and drags the shape and column where the shape's colour meets the most grains of its own colour,
// preferring low landings; it waits for the board to rest between moves. After a game over it
// restarts through the game-over screen's restart button. When a revive is offered it takes it and
// watches the ad to its end; every other ad it closes at once. One line per finished game goes to
// `errors`, and at the end one JSON object to `out`: games, frames, simulatedSeconds, wallSeconds,
// framesPerSecond, scores, clears, maxCombo, revives, then worstFrameMs and p99FrameUs (wall time of one
// engine frame: the longest, and the 99th percentile to the microsecond) and startupMs (wall time
// from the start of the scene load to the end of the first frame).
#pragma once

#include <iosfwd>

class GameSession;

struct BotOptions {
    int games = 1;             // finished games to play
    long long maxFrames = -1;  // frames to run at most; -1: no limit
    // Checks the board's bookkeeping after every frame (BoardInvariants) and stops with an error
    // line at the first frame that breaks it.
    bool checkInvariants = false;
    // Ends each game's line with the wall time the game took (", wall N ms"), over the same frames
    // as its frame count, for seeing how a long session's speed holds up.
    bool gameTimes = false;
};

// Loads the scene, plays, then runs the quit callbacks. Returns the exit code: 0, or 1 when the
// bot wrote an error line (it could not go on, or a restart did not take).
int RunBot(GameSession& session, const BotOptions& options, std::ostream& out, std::ostream& errors);
