// Reaches the board's private fields and operations by name, for the tests, the benchmarks, the
// state dump and the bot. Game code never uses this: other classes go through the board's public
// operations.
#pragma once

#include "Scripts/PixelBoard.h"

struct PixelBoardAccess {
    // The grid is read through the board's CellGrid() and written only through the board's own
    // operations below, the same ones the game uses, so that a board laid by a test is one the game
    // could have made.
    static SceneObject* PlaceGrain(PixelBoard& b, int row, int col, int colorNum,
                                   PixelBoard::CellState state = PixelBoard::CellState::Occupied) {
        return b.PlaceGrain(row, col, colorNum, state);
    }
    static void PlaceGrain(PixelBoard& b, int row, int col, SceneObject& grain,
                           PixelBoard::CellState state = PixelBoard::CellState::Occupied) {
        b.PlaceGrain(row, col, grain, state);
    }
    static void ClearCell(PixelBoard& b, int row, int col, PixelBoard::GrainExit exit) { b.ClearCell(row, col, exit); }

    // The flags and counters of a running game.
    static auto& score(PixelBoard& b) { return b.score; }
    static auto& isOrganizing(PixelBoard& b) { return b.isOrganizing; }
    static auto& shapePixelsList(PixelBoard& b) { return b.shapePixelsList; }
    static auto& tempScoreInt(PixelBoard& b) { return b.tempScoreInt; }
    static auto& shapesHolderPositions(PixelBoard& b) { return b.shapesHolderPositions; }
    static auto& shapeHolderIndex(PixelBoard& b) { return b.shapeHolderIndex; }
    static auto& isFillingShapeHolder(PixelBoard& b) { return b.isFillingShapeHolder; }
    static auto& tempTetrominoRow(PixelBoard& b) { return b.tempTetrominoRow; }
    static auto& tempShapePixelsList(PixelBoard& b) { return b.tempShapePixelsList; }
    static auto& tempTetrminoMiddleIndex(PixelBoard& b) { return b.tempTetrminoMiddleIndex; }
    // StartBombFall sets this together with fallingIsPaused, and BombBlast lifts both once its
    // wait is over, so a test that sets one by hand may find it cleared by a blast.
    static auto& organizeIsPaused(PixelBoard& b) { return b.organizeIsPaused; }
    static auto& NoRowsMatchCounter(PixelBoard& b) { return b.NoRowsMatchCounter; }
    static auto& comboCount(PixelBoard& b) { return b.comboCount; }
    static auto& gameOverFlag(PixelBoard& b) { return b.gameOverFlag; }
    static auto& bombBought(PixelBoard& b) { return b.bombBought; }
    // -1 means no target. If bombCol or bombRow is off the grid when a fall starts, StartBombFall
    // picks both anew, the column from 6 to 77.
    static auto& bombCol(PixelBoard& b) { return b.bombCol; }
    // For a free bomb the row is drawn below the lowest empty row of its column: with that at 30
    // it is 0 to 29, and in an empty column it is 0.
    static auto& bombRow(PixelBoard& b) { return b.bombRow; }
    static auto& turnComboFlag(PixelBoard& b) { return b.turnComboFlag; }
    static auto& fallingIsPaused(PixelBoard& b) { return b.fallingIsPaused; }
    static auto& gameOverStartTimer(PixelBoard& b) { return b.gameOverStartTimer; }
    static auto& gameOverStartTimerFlag(PixelBoard& b) { return b.gameOverStartTimerFlag; }
    static auto& timerLimit(PixelBoard& b) { return b.timerLimit; }
    static auto& playerLife(PixelBoard& b) { return b.playerLife; }
    static auto& fourthColorUnlock(PixelBoard& b) { return b.fourthColorUnlock; }
    static auto& fifthColorUnlock(PixelBoard& b) { return b.fifthColorUnlock; }
    static auto& sixthColorUnlock(PixelBoard& b) { return b.sixthColorUnlock; }
    static auto& seventhColorUnlock(PixelBoard& b) { return b.seventhColorUnlock; }
    // A single bool shared by the ad break and the bomb, not a count of holders: the last write
    // decides, whoever set it before.
    static auto& BlockControlsFlag(PixelBoard& b) { return b.BlockControlsFlag; }
    static auto& prevScoreTarget(PixelBoard& b) { return b.prevScoreTarget; }
    static auto& nextScoreTarget(PixelBoard& b) { return b.nextScoreTarget; }
    static auto& nextScoreTargetInc(PixelBoard& b) { return b.nextScoreTargetInc; }

    // Private operations the tests drive directly.
    template <class... A>
    static void CreateTetromino(PixelBoard& b, A&&... a) { b.CreateTetromino(std::forward<A>(a)...); }
    static Routine OrganizePixels(PixelBoard& b) { return b.OrganizePixels(); }
    static Routine CheckForMatchingRows(PixelBoard& b) { return b.CheckForMatchingRows(); }
    static std::unique_ptr<PixelBoard::Grid<bool>> IsConnectedEdgeToEdge(PixelBoard& b) { return b.IsConnectedEdgeToEdge(); }
    static bool IterativeFloodFill(PixelBoard& b, int r, int c, int color, PixelBoard::Grid<bool>& visited) {
        return b.IterativeFloodFill(r, c, color, visited);
    }
    static void UpdateScoreOnUI(PixelBoard& b) { b.UpdateScoreOnUI(); }
    static void CreateTetrominoRandom(PixelBoard& b, SpriteView* holder, int shape) { b.CreateTetrominoRandom(holder, shape); }
    static auto& shapeNumInHolder(PixelBoard& b) { return b.shapeNumInHolder; }
    static void ResetShapeHolderPositions(PixelBoard& b) { b.ResetShapeHolderPositions(); }
    static void CreateTempTetromino(PixelBoard& b, const std::vector<std::vector<int>>& shape, float x, int colorNum) {
        b.CreateTempTetromino(shape, x, colorNum);
    }
    static void MoveTempTetromino(PixelBoard& b, float x, float y) { b.MoveTempTetromino(x, y); }
    static void DestroyTempTetromino(PixelBoard& b) { b.DestroyTempTetromino(); }
    // Settling and matching internals the sand tests and benchmarks compare with the literal rules.
    static bool SettlePass(PixelBoard& b) { return b.SettlePass(); }
    // Drops every remembered colour number, so that the next search reads each from its grain.
    static void ForgetColorNums(PixelBoard& b) { b.grid.ForgetColorNums(); }
    static Routine BombBlast(PixelBoard& b, Vector2 blastPosition) { return b.BombBlast(blastPosition); }

    // Every int, float and bool field of the board in declaration order, by name (the state dump):
    // `visit(name, value)` with an int, float or bool value.
    template <class F>
    static void VisitFields(const PixelBoard& b, F&& visit) {
        // The list is kept by hand, so a new int, float or bool field needs its own line here, at
        // its place in the declaration order.
        visit("score", b.score);
        visit("numRows", PixelBoard::numRows);
        visit("numCols", PixelBoard::numCols);
        visit("isOrganizing", b.isOrganizing);
        visit("tempScoreInt", b.tempScoreInt);
        visit("shapeHolderIndex", b.shapeHolderIndex);
        visit("isFillingShapeHolder", b.isFillingShapeHolder);
        visit("tempTetrominoRow", b.tempTetrominoRow);
        visit("tempTetrminoMiddleIndex", b.tempTetrminoMiddleIndex);
        visit("tempTetrominoActiveFlag", b.tempTetrominoActiveFlag);
        visit("organizeIsPaused", b.organizeIsPaused);
        visit("NoRowsMatchCounter", b.NoRowsMatchCounter);
        visit("NoRowsMatchLimit", b.NoRowsMatchLimit);
        visit("comboCount", b.comboCount);
        visit("gameOverFlag", b.gameOverFlag);
        visit("bombBought", b.bombBought);
        // A bomb passes through three flags: startBombFall until the next StartBombFall,
        // isBombFalling until the blast begins, then isBombActive until the blast's wait ends.
        // BombHoldsBoard is true during any of them.
        visit("startBombFall", b.startBombFall);
        visit("bombFallSpeed", b.bombFallSpeed);
        visit("bombCol", b.bombCol);
        visit("bombRow", b.bombRow);
        visit("isBombFalling", b.isBombFalling);
        visit("isBombActive", b.isBombActive);
        visit("turnComboFlag", b.turnComboFlag);
        visit("fallingIsPaused", b.fallingIsPaused);
        visit("gameOverStartTimer", b.gameOverStartTimer);
        visit("gameOverStartTimerFlag", b.gameOverStartTimerFlag);
        visit("timerLimit", b.timerLimit);
        visit("playerLife", b.playerLife);
        visit("fourthColorUnlock", b.fourthColorUnlock);
        visit("fifthColorUnlock", b.fifthColorUnlock);
        visit("sixthColorUnlock", b.sixthColorUnlock);
        visit("seventhColorUnlock", b.seventhColorUnlock);
        visit("milestoneScreenOn", b.milestoneScreenOn);
        visit("BlockControlsFlag", b.BlockControlsFlag);
        visit("prevScoreTarget", b.prevScoreTarget);
        visit("nextScoreTarget", b.nextScoreTarget);
        visit("nextScoreTargetInc", b.nextScoreTargetInc);
        // The real time at which the break began, not a countdown.
        visit("adBreakTimer", b.adBreakTimer);
        visit("adBreakActive", b.adBreakActive);
        visit("adBreakSlideOut", b.adBreakSlideOut);
    }
};
