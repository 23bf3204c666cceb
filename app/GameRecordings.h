// Every game played in the window or the browser, recorded as it is played.
//
// Each start of the app writes one replay (app/Replay.h) into the data folder's `replays/`:
// `game-YYYYMMDD-HHMMSS.jsonl`, holding every game of that start from the app's first frame. The
// newest kKept of them stay, and always the one holding the best game, which `replays/best.json`
// names with the frames where that game starts and ends and its score. A game that ends above the
// best one becomes the best at its game over (the file that held the old best is then an ordinary
// recording, kept while it is among the newest). Everything reaches the disk through the
// recorder's writer, never on the frame.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/Replay.h"

class DataFolder;

class GameSession;
class Logger;
struct AnalyticsParameter;

class GameRecordings {
public:
    // Recordings kept besides the best game's, this start's included.
    static constexpr int kKept = 5;
    // Most bytes of one start's recording: an hour of play is a few MB; a start that passes it
    // stops recording there and its later games cannot become the best.
    static constexpr std::size_t kLimit = 16u << 20;

    struct Best {
        std::string file;       // the recording's name in replays/
        long long score = 0;
        long long start = 0;    // the frame the game began in (the recording's frames count from 1)
        long long end = 0;      // the frame of its game over
        std::string when;       // the local date and time of the game over
    };

    static std::string Folder(const std::string& dataDir) { return dataDir + "/replays"; }
    // The best game as replays/best.json names it; nothing when there is none (`why` says what is
    // wrong when the file is there and unreadable).
    static std::optional<Best> ReadBest(const DataFolder& files, std::string* why = nullptr);

    // Starts this start's recording (call before the scene loads); false, with a warning in the
    // log, when it cannot be written: the game plays on unrecorded.
    bool Open(GameSession& session, const ReplayHeader& header);
    ReplayRecorder& Recorder() { return recorder_; }
    // After each frame: says once in the log when the recording has reached its bound.
    void CheckBound(Logger& log);
    // An analytics event the game logged in frame `frame`: a game starting, a game over.
    void Note(const std::string& name, const std::vector<AnalyticsParameter>& parameters, long long frame,
              const std::string& now);

private:
    // Removes the oldest recordings beyond kKept, never the best game's.
    void Rotate(const std::string& keepName);

    std::string dataDir_;
    std::string name_;
    std::optional<Best> best_;
    long long gameStart_ = 0;
    bool boundSaid_ = false;
    ReplayRecorder recorder_;
};
