#include "app/Bot.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PixelBoardAccess.h"
#include "Scripts/Tetromino.h"
#include "app/BoardInvariants.h"
#include "app/GameSession.h"
#include "app/SessionInput.h"
#include "platform/Json.h"
#include "services/LocalAdService.h"

namespace {

constexpr int kRows = PixelBoard::numRows;
constexpr int kCols = PixelBoard::numCols;
// The lowest of the top rows that end the game when sand rests in them.
constexpr int kDangerRow = kRows - 16;
// Releases happen over the middle of the board, well clear of the holders.
constexpr float kReleaseY = 2.5f;
constexpr int kDragFrames = 5;
// Frames with no move, no press and no game over before the bot calls itself stuck: far more than
// the game-over wait, the revive offer and the longest settling chain need.
constexpr long long kStallFrames = 1800;
// Buttons that only stand between the bot and the board, pressed whenever they are shown.
constexpr std::array<const char*, 4> kDismissHandlers = {"PlayButtonPressed", "TutorialContinueButton",
                                                         "ScoreReachedScreenContinueButton",
                                                         "ColorUnlockScreenContinueButton"};

// The sand as a player sees it from above: each column's height and the colour on top.
struct Surface {
    std::array<int, kCols> height{};    // rows from the floor to just above the highest grain
    std::array<int, kCols> topColor{};  // colour number of that grain, -1 for a bare floor
};

Surface ReadSurface(PixelBoard& board) {
    Surface s;
    s.height.fill(0);
    s.topColor.fill(-1);
    const auto& states = board.CellGrid().States();
    const auto& grains = board.CellGrid().Grains();
    // Row by row from the top, as the grid lies in memory; a column is done at its first grain.
    std::array<bool, kCols> found{};
    int left = kCols;
    static constexpr std::array<PixelBoard::CellState, kCols> kEmptyRow{};
    for (int r = kRows - 1; r >= 0 && left > 0; --r) {
        const auto& row = states[static_cast<std::size_t>(r)];
        // Most of the rows above the sand: one wide compare (Empty is the zero byte).
        if (std::memcmp(row.data(), kEmptyRow.data(), sizeof kEmptyRow) == 0) continue;
        for (std::size_t c = 0; c < static_cast<std::size_t>(kCols); ++c) {
            if (found[c] || row[c] == PixelBoard::CellState::Empty) continue;
            found[c] = true;
            --left;
            s.height[c] = r + 1;
            SceneObject* grain = grains[static_cast<std::size_t>(r)][c];
            const Pixel* p = grain ? grain->GetComponent<Pixel>() : nullptr;
            s.topColor[c] = p ? p->GetPixelColorNum() : -2;
        }
    }
    return s;
}

struct Move {
    int holder = -1;
    int left = 0;  // the block's left column
    int width = 0;
    double score = 0.0;
};

// The lowest filled row of each of a mask's columns (row 0 at the bottom of the mask), -1 for a
// column with nothing in it.
struct MaskBottom {
    std::array<int, kCols> row{};
    int rows = 0;
    int cols = 0;
};

MaskBottom BottomOf(const Tetromino::Mask& mask) {
    MaskBottom m;
    m.rows = Tetromino::Rows(mask);
    m.cols = Tetromino::Cols(mask);
    for (int j = 0; j < m.cols; ++j) {
        int b = -1;
        for (int i = 0; i < m.rows && b < 0; ++i)
            if (mask[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) b = i;
        m.row[static_cast<std::size_t>(j)] = b;
    }
    return m;
}

// How good it is to drop a mask (its bottom `m`) in colour `color` with its left column at `left`:
// each column of the shape that comes down on grains of its own colour counts for, on another
// colour against, and a high landing counts against, heavily near the top.
double ScorePlacement(const Surface& s, const MaskBottom& m, int color, int left) {
    int base = 0;
    for (int j = 0; j < m.cols; ++j) {
        const int b = m.row[static_cast<std::size_t>(j)];
        if (b >= 0) base = std::max(base, s.height[static_cast<std::size_t>(left + j)] - b);
    }
    double score = 0.0;
    for (int j = 0; j < m.cols; ++j) {
        const int b = m.row[static_cast<std::size_t>(j)];
        if (b < 0) continue;
        const auto col = static_cast<std::size_t>(left + j);
        if (base + b != s.height[col]) score -= 0.25;  // a gap the sand will have to fill
        else if (s.topColor[col] == color) score += 3.0;
        else if (s.topColor[col] == -1) score += 1.0;
        else score -= 2.0;
    }
    const int top = base + m.rows - 1;
    score -= 0.3 * top;
    if (top >= kDangerRow) score -= 1000.0;
    return score;
}

std::optional<Move> ChooseMove(PixelBoard& board) {
    const Surface s = ReadSurface(board);
    const auto& shapes = PixelBoardAccess::shapeNumInHolder(board);
    std::optional<Move> best;
    for (int h = 0; h < 3; ++h) {
        const SpriteView* view = board.shapesHolder[static_cast<std::size_t>(h)];
        if (!view || !view->GetPicture()) continue;
        const Tetromino::Mask* mask = Tetromino::ByShapeNumber(shapes[static_cast<std::size_t>(h)]);
        if (!mask) continue;
        const int color = board.GetColorNum(view->GetColor());
        const MaskBottom bottom = BottomOf(*mask);
        const int width = bottom.cols;
        for (int left = 0; left + width <= kCols; ++left) {
            const double score = ScorePlacement(s, bottom, color, left);
            if (!best || score > best->score) best = Move{h, left, width, score};
        }
    }
    return best;
}

// The world x that a release turns back into `left` (the drop centres the block on the nearest
// column, pushed inside the walls).
float ReleaseX(PixelBoard& board, const Move& m) {
    const int centre = m.left + m.width / 2;
    return board.CellCoordinates()[0][static_cast<std::size_t>(centre)].x;
}

bool HolderHasShape(PixelBoard& board) {
    const auto& shapes = PixelBoardAccess::shapeNumInHolder(board);
    for (std::size_t h = 0; h < 3; ++h)
        if (board.shapesHolder[h] && board.shapesHolder[h]->GetPicture() && shapes[h] >= 0) return true;
    return false;
}

}  // namespace

int RunBot(GameSession& session, const BotOptions& options, std::ostream& out, std::ostream& errors) {
    const auto wallStart = std::chrono::steady_clock::now();
    FrameTimes times;
    session.TimeFrames(&times);
    session.LoadScene();
    Engine& engine = session.GetEngine();
    const long long firstFrame = engine.GameClock().FrameCount();
    const double firstRealTime = engine.GameClock().RealTime();
    auto framesRun = [&] { return engine.GameClock().FrameCount() - firstFrame; };
    auto framesLeft = [&] { return options.maxFrames < 0 ? LLONG_MAX : options.maxFrames - framesRun(); };

    // A plain number a game: the summary lists them all, and a long run's memory stays flat.
    std::vector<int> scores;
    int games = 0;
    long long totalClears = 0;
    int maxCombo = 0;
    int revives = 0;
    int exitCode = 0;

    PixelBoard* board = nullptr;
    long long sceneLoad = -1;
    int clears = 0, gameMaxCombo = 0, lastCombo = 0;
    long long gameStartFrame = 0, lastProgress = 0;
    auto gameStartWall = std::chrono::steady_clock::now();
    bool restartAsked = false;

    BoardInvariants invariants;
    std::string broken;
    long long invariantBoardLoad = -1;
    PixelBoard* invariantBoard = nullptr;
    if (options.checkInvariants) {
        session.SetAfterFrame([&] {
            if (!broken.empty()) return;
            if (session.SceneLoads() != invariantBoardLoad) {
                invariantBoardLoad = session.SceneLoads();
                invariantBoard = FindBoard(engine);
                invariants.NewBoard();
            }
            if (!invariantBoard) return;
            const std::string why = invariants.Check(engine, *invariantBoard);
            if (!why.empty()) broken = "frame " + std::to_string(engine.GameClock().FrameCount()) + ": " + why;
        });
    }

    while (framesLeft() > 0) {
        if (!broken.empty()) {
            errors << "bot: invariant broken at " << broken << "\n";
            exitCode = 1;
            break;
        }
        // A reload builds a new board: a new game.
        if (session.SceneLoads() != sceneLoad) {
            sceneLoad = session.SceneLoads();
            board = FindBoard(engine);
            clears = gameMaxCombo = lastCombo = 0;
            gameStartFrame = lastProgress = framesRun();
            gameStartWall = std::chrono::steady_clock::now();
            restartAsked = false;
        }
        if (!board) {
            errors << "bot: the scene has no board\n";
            exitCode = 1;
            break;
        }

        const int combo = PixelBoardAccess::comboCount(*board);
        if (combo > lastCombo) clears += combo - lastCombo;
        lastCombo = combo;
        gameMaxCombo = std::max(gameMaxCombo, combo);

        if (framesRun() - lastProgress > kStallFrames) {
            errors << "bot: nothing has moved for " << kStallFrames << " frames (frame " << engine.GameClock().FrameCount()
                   << ", score " << board->GetCurrentScore() << ")\n";
            exitCode = 1;
            break;
        }

        // An ad on screen: a revive is watched to its end, anything else closed at once.
        if (session.Ads().IsShowing()) {
            const bool revive = session.Ads().Showing() == LocalAdService::OnScreen::Rewarded;
            session.Ads().QueueFinish(revive);
            session.RunFrame();
            if (revive) ++revives;
            lastProgress = framesRun();
            continue;
        }
        // Pressable only where a finger can reach it: a screen parked off the screen is not up.
        const auto reachable = [&engine](const char* handler) { return engine.Buttons().FindShown(handler) != nullptr; };
        if (reachable("ReviveWatchAdButton") && session.Ads().IsRewardedAvailable()) {
            PressButton(session, "ReviveWatchAdButton", nullptr);
            lastProgress = framesRun();
            continue;
        }

        const bool gameOver = PixelBoardAccess::gameOverFlag(*board) && board->GameOverScreen &&
                              board->GameOverScreen->ActiveInHierarchy();
        if (gameOver && !restartAsked) {
            ++games;
            const int score = board->GetCurrentScore();
            scores.push_back(score);
            totalClears += clears;
            maxCombo = std::max(maxCombo, gameMaxCombo);
            errors << "game " << games << ": score " << score << ", clears " << clears << ", max combo " << gameMaxCombo
                   << ", frames " << (framesRun() - gameStartFrame);
            if (options.gameTimes)
                errors << ", wall " << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gameStartWall).count()
                       << " ms";
            errors << "\n";
            if (games >= options.games) break;
            std::string why;
            if (!PressButton(session, "RestartButtonPressed", &why)) {
                errors << "bot: cannot restart: " << why << "\n";
                exitCode = 1;
                break;
            }
            restartAsked = true;
            lastProgress = framesRun();
            continue;
        }

        bool pressed = false;
        for (const char* handler : kDismissHandlers) {
            if (reachable(handler)) {
                pressed = PressButton(session, handler, nullptr);
                break;
            }
        }
        if (pressed) {
            lastProgress = framesRun();
            continue;
        }

        if (!gameOver && !PixelBoardAccess::gameOverFlag(*board) && !PixelBoardAccess::BlockControlsFlag(*board) &&
            framesLeft() >= kDragFrames && BoardIsIdle(*board) && HolderHasShape(*board)) {
            if (const auto move = ChooseMove(*board)) {
                DragShape(session, 0, move->holder, {ReleaseX(*board, *move), kReleaseY});
                lastProgress = framesRun();
                continue;
            }
        }
        session.RunFrame();
    }

    session.TimeFrames(nullptr);
    session.SetAfterFrame({});
    session.Quit();
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const long long frames = framesRun();
    JsonValue summary = JsonValue::MakeObject();
    summary.Set("games", JsonValue(games));
    summary.Set("frames", JsonValue(static_cast<std::int64_t>(frames)));
    summary.Set("simulatedSeconds", JsonValue(engine.GameClock().RealTime() - firstRealTime));
    summary.Set("wallSeconds", JsonValue(wallSeconds));
    summary.Set("framesPerSecond", JsonValue(wallSeconds > 0.0 ? static_cast<double>(frames) / wallSeconds : 0.0));
    // The scores are written straight from the list, between the members before and after them,
    // rather than as a document value of 128 bytes a game.
    JsonValue rest = JsonValue::MakeObject();
    rest.Set("clears", JsonValue(static_cast<std::int64_t>(totalClears)));
    rest.Set("maxCombo", JsonValue(maxCombo));
    rest.Set("revives", JsonValue(revives));
    rest.Set("worstFrameMs", JsonValue(times.WorstMs()));
    rest.Set("p99FrameUs", JsonValue(times.PercentileUs(0.99)));
    const double startupMs = times.Count() > 0
                                 ? std::chrono::duration<double, std::milli>(times.FirstFrameEnd() - wallStart).count()
                                 : 0.0;
    rest.Set("startupMs", JsonValue(startupMs));
    const std::string head = WriteJson(summary);  // {...} with the members before the scores
    const std::string tail = WriteJson(rest);     // {...} with those after them
    out << std::string_view(head).substr(0, head.size() - 1) << ",\"scores\":[";
    for (std::size_t i = 0; i < scores.size(); ++i) out << (i ? "," : "") << scores[i];
    out << "]," << std::string_view(tail).substr(1) << "\n";
    return exitCode;
}
