// The real scene, headless, on a temporary data folder, with the saved game, the log and the
// analytics events at hand: shared by the saved-game, score and game-over tests.
#pragma once

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "Scripts/Canvas.h"
#include "Scripts/Pixel.h"
#include "Scripts/PixelBoardAccess.h"
#include "platform/Preferences.h"
#include "services/JsonlAnalytics.h"
#include "services/SqlitePreferenceStore.h"
#include "tests/TestSupport.h"

// The whole of a file on the disk, as another process would find it.
inline std::string ReadDiskFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct GameFixture : ::testing::Test {
    using CellState = PixelBoard::CellState;

    TempDir dir;
    std::unique_ptr<GameSession> session;
    PixelBoard* board = nullptr;
    Canvas* canvas = nullptr;

    std::string SavePath() const { return dir.File("gamedata.json"); }

    void WriteFile(const std::string& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    void WriteSave(const std::string& text) const { WriteFile(SavePath(), text); }
    // The folder as the disk holds it once the session's writes have finished (a save reaches the
    // disk a few milliseconds after its frame).
    std::string ReadFile(const std::string& path) const {
        FinishWrites();
        return ReadDiskFile(path);
    }
    bool Exists(const std::string& path) const {
        FinishWrites();
        return std::filesystem::exists(path);
    }
    void FinishWrites() const {
        if (session) session->FinishWrites();
    }

    // The scene loaded (the board starts, and loads, in the first frame); `frames` run.
    void Start(int frames = 1) {
        session.reset();  // a folder has one running game: the last one lets it go first
        session = StartSession(dir.Path());
        ASSERT_TRUE(session);
        session->Prefs().SetInt("TutorialPassed", 1);
        session->RunFrames(frames);
        board = FindComponent<PixelBoard>(GetScene(), "PixelBoard");
        canvas = FindComponent<Canvas>(GetScene(), "InGameCanvas");
        ASSERT_NE(board, nullptr);
        ASSERT_NE(canvas, nullptr);
    }
    Scene& GetScene() { return session->GetEngine(); }
    void Frames(int n) { session->RunFrames(n); }

    int EventCount(const std::string& name) const {
        const auto& events = session->Analytics().Events();
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.name == name; }));
    }
    // The first string value of `param` on the last event called `name`, or "" when none.
    std::string LastEventParam(const std::string& name, const std::string& param) const {
        const auto& events = session->Analytics().Events();
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->name != name) continue;
            for (const auto& p : it->params)
                if (p.name == param) {
                    if (const auto* s = std::get_if<std::string>(&p.value)) return *s;
                }
        }
        return "";
    }
    int LogCount(const std::string& text, LogLevel level = LogLevel::Info) const {
        const auto& entries = session->GetEngine().Logs().Entries();
        return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                              [&](const LogEntry& e) { return e.level == level && e.text == text; }));
    }
    // The text of the first log line at `level` that starts with `prefix`, or "" when none.
    std::string FindLog(const std::string& prefix, LogLevel level = LogLevel::Info) const {
        for (const auto& e : session->GetEngine().Logs().Entries())
            if (e.level == level && e.text.rfind(prefix, 0) == 0) return e.text;
        return "";
    }

    // A settled grain of palette colour `colorNum` at (r, c), as a landed shape leaves it.
    void PlaceGrain(int r, int c, int colorNum, CellState state = CellState::Occupied) {
        PixelBoardAccess::PlaceGrain(*board, r, c, colorNum, state);
    }
    int CountCells(CellState state) {
        int n = 0;
        for (const auto& row : board->CellGrid().States())
            n += static_cast<int>(std::count(row.begin(), row.end(), state));
        return n;
    }
    int ColorAt(int r, int c) {
        SceneObject* grain = board->CellGrid().Grains()[r][c];
        return grain ? grain->GetComponent<Pixel>()->GetPixelColorNum() : -1;
    }
};

// Column stripes of colours 0 and 1 over every cell: a full board in which no colour reaches from
// wall to wall, so nothing clears and nothing can move.
inline SavedGame StripedFullBoard() {
    SavedGame g;
    g.score = 987654;
    g.playerLife = 1;
    g.fourthColorUnlocked = true;
    g.fifthColorUnlocked = true;
    g.sixthColorUnlocked = true;  // a score past 500,000 has shown the cyan screen
    g.nextScoreTargetG = 1000000;
    for (int r = 0; r < PixelBoard::numRows; ++r)
        for (int c = 0; c < PixelBoard::numCols; ++c) g.cells.push_back({r, c, SavedCellState::Occupied, c % 2});
    return g;
}

inline const char* const kExampleSave =
    R"({"score":1234,"playerLife":2,"fourthColorUnlocked":false,"fifthColorUnlocked":false,"sixthColorUnlocked":false,)"
    R"("seventhColorUnlocked":false,"nextScoreTargetG":25000,"cells":[{"row":0,"col":0,"state":"Occupied","colorNum":1},)"
    R"({"row":0,"col":1,"state":"Occupied","colorNum":1}]})";
