// The board controller: the cell grid and its grains, the shape being dropped, and the flags of a
// running game. One instance, on the board's scene object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/BoardGrid.h"
#include "Scripts/GameRules.h"
#include "Scripts/Pixel.h"
#include "Scripts/PrefKeys.h"
#include "platform/SaveCodec.h"
#include "engine/SceneObject.h"

class AdsManager;
class CameraShake;
class Canvas;
class PlayerInputManager;
class Sounds;
class WallAnim;

class PixelBoard : public BehaviourOf<PixelBoard> {
public:
    std::vector<SceneReference> SceneReferences() const override;
    static constexpr int numRows = BoardGrid::kRows;
    static constexpr int numCols = BoardGrid::kCols;

    using CellState = BoardGrid::CellState;
    // What becomes of the grain of a cell that is cleared: it plays "Destroy" and removes itself,
    // or it is left as it is, to whoever cleared the cell.
    enum class GrainExit { Vanish, Keep };

    // The highest score a game can hold: points saturate here rather than wrap, and a saved game
    // claiming more is refused. A clear pays at most 7 points a grain and the board holds 8,755
    // grains, so the score gets here only after some 33,000 clears of a full board at the top combo,
    // which no game comes near; it stays far enough under the int limit that the milestone target,
    // at most one of the widest milestone steps ahead of the score, fits as well.
    static constexpr int kMaxScore = 2'000'000'000;
    static constexpr int kMaxScoreTarget = kMaxScore + rules::kWidestStep;

    // The saved game's records (gamedata.json), fields in file order.
    using CellData = SavedCell;
    using GameData = SavedGame;

    // A list of grains shared by the routines that move them: a second fall started on the
    // board's current list moves the same grains, and emptying the list ends both.
    using GrainList = std::shared_ptr<std::vector<SceneObject*>>;
    template <class T>
    using Grid = BoardGrid::Cells<T>;

    PixelBoard();

    // Engine callbacks.
    ~PixelBoard() override;
    void OnCreate() override;
    void OnStart() override;
    void OnFixedStep() override;
    void OnFrameTick() override;
    void OnPause(bool paused) override;
    void OnQuit() override;

    // Public operations for other classes and button bindings.
    void SaveData();
    // Saves a board that has come to rest after a move (settling and matching done), so that a
    // killed app loses at most the move in progress. A bought bomb stays bought: the game goes on.
    void SaveAtRest();
    Routine ReviveGame();
    void SetBombBoughtFlag(bool flag);
    // A bought bomb waits for its throw.
    bool IsBombBought() const { return bombBought; }
    // Undoes the purchase of a bomb still waiting for its throw: the throw screen goes, play is free
    // again and the cost goes back to the gems. Nothing when no bomb waits.
    void RefundBoughtBomb();
    // The pile has reached the top rows: the game-over sequence runs until a revive.
    bool IsGameOver() const { return gameOverFlag; }
    // The player turned the revive offer down: the wait before the game-over screen ends now, and the
    // next check opens it with the same events and the same deletion of the saved game.
    void DeclineRevive() {
        if (gameOverFlag && gameOverStartTimerFlag) timerLimit = 0.0f;
    }
    bool IsInternetAvailable();
    std::string CalculatePeopleStat(double x);
    void UpdateProgressBarMilestones();
    int GetCurrentScore() const { return score; }
    // The cells as they stand, to read: only the board's operations below write them.
    const BoardGrid& CellGrid() const { return grid; }
    // The centre of every cell in world units.
    const Grid<Vector2>& CellCoordinates() const { return cellCoordinates; }

    // Grid lookups.
    int findClosestColNumber(float mousePosX) const;
    int findClosestRowNumber(float mousePosY) const;
    int GetLowestEmptyRow() const;
    int GetLowestEmptyRowInCol(int c) const;
    bool isLowestRowCompletelyFilled() const;
    // The palette number of a drawn colour (-1 for none), and where a list of grains lies: the
    // middle grain's index, the rightmost and leftmost world x.
    int GetColorNum(Color color) const;
    int GetMiddlePixelIndex(const std::vector<SceneObject*>& list) const;
    float GetRightMostPixelPosX(const std::vector<SceneObject*>& list) const;
    float GetLeftMostPixelPosX(const std::vector<SceneObject*>& list) const;

private:
    friend struct PixelBoardAccess;  // tests, the state dump and the tools read the fields by name

    // Start-up.
    void InitializeCellStates();
    void InitializeCellCoordinates();

    // Drop and fall.
    void CreateTetromino(const std::vector<std::vector<int>>& shape, float mousePosX, int colorNum);
    Routine ShapeFalling(GrainList pixelList);

    // Settling and matching.
    Routine OrganizePixels();
    Routine CheckForMatchingRows();
    std::unique_ptr<Grid<bool>> IsConnectedEdgeToEdge();
    bool IterativeFloodFill(int startRow, int startCol, int targetColorNum, Grid<bool>& visited);
    void FinishPlayingTutorial();
    // The board operations: the grid's three writes (BoardGrid), with the drawing and the clips of
    // the grains they lay, clear and move.
    //
    // A new grain of colour number `colorNum`, drawn on cell (row, col) in its palette colour (white
    // for a number the palette lacks) with a fresh random shade: a clone of the grain template, child
    // of the board, not yet in the grid. nullptr when the scene gave no template.
    SceneObject* NewGrain(int row, int col, int colorNum);
    // What NewGrain does to its clone: `grain` drawn on cell (row, col), shown, coloured.
    void PaintNewGrain(SceneObject& grain, int row, int col, int colorNum);
    // Lays `grain` on the empty cell (row, col) as settled sand (or as an obstacle, Blocked), and draws
    // it on the cell.
    void PlaceGrain(int row, int col, SceneObject& grain, CellState state = CellState::Occupied);
    // NewGrain and PlaceGrain in one; nullptr (and the cell unchanged) without a template.
    SceneObject* PlaceGrain(int row, int col, int colorNum, CellState state = CellState::Occupied);
    // Empties cell (row, col). A grain that lay there (Occupied or Blocked) plays "Destroy" and then
    // removes itself with Vanish, or is left to the caller with Keep. The entry of an Empty cell may
    // still name a grain that has moved on; that grain is never touched.
    void ClearCell(int row, int col, GrainExit exit);
    // Moves the settled grain of (fromRow, fromCol) to the Empty cell (toRow, toCol) and draws it
    // there; the grain's `row` and `col` are not touched. `board` is the board's ChildFrame, which a
    // pass of many moves takes once.
    void MoveGrain(int fromRow, int fromCol, int toRow, int toCol, const ChildFrame& board);
    // One row down for a grain `p` of the falling block: it is drawn on the Empty cell below and its
    // `row` follows. A falling grain is in no cell: the grid takes it only when the block lands.
    // `board` as for MoveGrain.
    void LowerFallingGrain(SceneObject& grain, Pixel& p, const ChildFrame& board);
    // Draws `grain`, a child of the board, on cell (row, col), through the board's ChildFrame.
    void DrawGrainOn(SceneObject& grain, int row, int col, const ChildFrame& board) const {
        board.SetWorld(grain, Vector3(cellCoordinates[row][col]));
    }
    // Plays the grain's "Destroy" clip, at whose end it removes itself.
    static void Vanish(SceneObject& grain);
    static void Vanish(Animation* animation);
    // Vanish for many grains, in this order.
    static void Vanish(std::span<Animation* const> animations);

    // Helpers of the drop, settling and matching.
    // One turn of the fall: each grain of the block, last in the list first, a row down where the
    // cell below is free; true when the block met the sand instead and has landed (LandBlock).
    bool LowerBlock(const GrainList& pixelList);
    void LandBlock(const GrainList& pixelList);
    bool SettlePass();  // true if a grain moved
    bool FillRegion(int startRow, int startCol, int target, Grid<bool>& visited, std::vector<int>& cells);
    std::unique_ptr<Grid<bool>> FindRegionByLabels(int& startRow);
    std::unique_ptr<Grid<bool>> FindRegionBySeenGrid(int& startRow);
    void LabelRow(int r);

    // Holders.
    void ShapeHoldersInit();
    void StoreOriginalShapesHolderPos();
    Routine FillShapeHolders();
    void RefillShapeholders();
    void ResetShapeHolderPositions();
    void CreateTetrominoRandom(SpriteView* spriteRenderer, int randomShapeIndex);
    // The colour-blind look's colour of a colour number: its entry in `colorBlindColors`, or the
    // palette's own colour where that has none.
    Color ColorBlindColor(int colorNum) const;
    // Gives a holder's view palette colour `colorNum` and its colour-blind look.
    void PaintHolder(SpriteView& holder, int colorNum) const;

    // Drag, preview and release.
    void SpawnRandomShapeOnInput();
    void DrawShapeProjection();
    void CreateTempTetromino(const std::vector<std::vector<int>>& shape, float mousePosX, int colorNum);
    void MoveTempTetromino(float mousePosX, float mousePosY);
    // How far the preview moves for the finger at world x, from where it stands.
    float PreviewShiftFor(float mousePosX) const;
    // Tells the scene what follows the finger in frames drawn before the next step.
    void FollowDragOnDisplay();
    void DestroyTempTetromino();
    // At a release, the preview's grains are kept for the block that the release may drop, which
    // takes them up in order (TakeSpareGrain) instead of cloning as many new ones; the rest are
    // destroyed at the end of the step (DestroySpareGrains). Where the preview is not the newest of
    // the board's children it is destroyed at once instead.
    void SetPreviewAside();
    // The next kept grain made over as NewGrain would make a new one, or nullptr when none is left.
    SceneObject* TakeSpareGrain(int row, int col, int colorNum);
    void DestroySpareGrains();
    void SetTempTetrominoActive(bool active);

    // Bomb.
    void StartBombFall();
    void ThrowBoughtBomb();
    Routine BombBlast(Vector2 blastPosition);
    // A bomb is about to fall, falling or blasting: it holds the sand and the falling block until
    // its blast has settled.
    bool BombHoldsBoard() const;

    // Game over, score, milestones, saving, layout, ad break.
    void GameOverCheck();
    void UpdateScoreOnUI();
    // Adds points to the score, stopping at kMaxScore.
    void AddScore(int points);
    void ColorUnlockCheck();
    void ScoreReachedCheck();
    void LoadData();
    void DeleteGameDataFile();
    GameData MakeGameData() const;
    void WriteSaveFile();  // the board as it stands, to the file, with the log line or the error
    void SaveFallingShape(GameData& data) const;
    bool ReadGameDataFile(GameData& data, std::string& error) const;
    bool CheckGameData(const GameData& data, std::string& error) const;
    void ApplyGameData(const GameData& data);
    void SetAsideUnreadableFile();
    Routine ShowSaveErrorNotice();
    Routine ScoreCountUp();
    void UpdateUIBasedOnAspectRatio();
    void CheckAdbreak();

    // Small helpers shared by the subsystems.
    Pixel& PixelOf(SceneObject* grain) const { return *grain->GetComponent<Pixel>(); }
    // One short vibration, if the player has the vibration switch on.
    void VibratePopIfOn();
    template <class T>
    T* ComponentOn(SceneObject* object) const {
        return object ? object->GetComponent<T>() : nullptr;
    }

    // ---- Fields, in declaration order. Scene references are set by the scene builder; the code
    // fields are private but for the six flags that other classes read and write directly. ----
public:
    SceneObject* pixel = nullptr;
    std::vector<Color> pixelColors = std::vector<Color>(5, Color{0, 0, 0, 0});
    // The palette drawn in the colour-blind look, index for index with `pixelColors`: colours chosen
    // to stay apart for the common kinds of colour blindness. Matching never reads it.
    std::vector<Color> colorBlindColors;
    TextLabel* scoreString = nullptr;
    TextLabel* highscoreString = nullptr;
    ObjectRef<Sounds> soundsObject;
    ObjectRef<::WallAnim> WallAnim;
    SceneObject* GameOverCeilingAnim = nullptr;
    ObjectRef<CameraShake> mainCamera;
    ObjectRef<Canvas> InGameCanvas;
    SceneObject* GameOverScreen = nullptr;
    SceneObject* ReviveScreen = nullptr;
    SceneObject* ColorUnlockScreen = nullptr;
    UiImage* ColorUnlockSand = nullptr;
    SceneObject* ScoreReachedScreen = nullptr;
    TextLabel* scoreReachedScreenString = nullptr;
    SceneObject* MilestoneProgressBar = nullptr;  // chosen at creation for the screen's shape
    SceneObject* Normal_MilestoneProgressBar = nullptr;
    SceneObject* IPAD_MilestoneProgressBar = nullptr;
    SceneObject* HelpBtn = nullptr;
    SceneObject* SettingsBtn = nullptr;
    SceneObject* BuyBombBtn = nullptr;
    SceneObject* GemAwardBtnHolder = nullptr;
    SceneObject* PlayingTutorial = nullptr;
    SceneObject* SaveErrorNotice = nullptr;  // shown for a while over play when a save fails
    ObjectRef<::PlayerInputManager> PlayerInputManager;
    ObjectRef<::AdsManager> AdsManager;
    SceneObject* InGameFallingBomb = nullptr;
    SceneObject* BombExplosionAnim = nullptr;
    SceneObject* AdBreakScreen = nullptr;
    SceneObject* BombThrowScreen = nullptr;
    TextLabel* MilestoneScoreTargetStat = nullptr;
    TextLabel* MilestoneColorUnlockStat = nullptr;

private:
    std::string vibrationToggleKey = prefkeys::kVibrationToggle;
    int score = 0;
    bool saveErrorNoticeShown = false;  // once per game: the log and standard error have every failure
    // A move changed the board since it was last saved: the next time it comes to rest, it is saved.
    bool restSaveDue = false;
    // The cells (BoardGrid); `cellStates` and `pixelsArr` are its states and grains under the board's
    // own names, to read.
    BoardGrid grid;
    const Grid<CellState>& cellStates = grid.States();
    Grid<Vector2> cellCoordinates{};
    const Grid<SceneObject*>& pixelsArr = grid.Grains();
    bool isOrganizing = false;
    GrainList shapePixelsList = std::make_shared<std::vector<SceneObject*>>();
    int tempScoreInt = 0;

public:
    std::array<SpriteView*, 3> shapesHolder{};

private:
    std::array<Vector2, 3> shapesHolderPositions{};
    std::array<int, 3> shapeNumInHolder{0, 0, 0};

public:
    std::array<PictureRef, 8> shapeSprites{};
    SceneObject* shapeProjection = nullptr;

private:
    int shapeHolderIndex = -1;
    bool isFillingShapeHolder = false;
    int tempTetrominoRow = 102;
    GrainList tempShapePixelsList = std::make_shared<std::vector<SceneObject*>>();
    int tempTetrminoMiddleIndex = 0;
    bool tempTetrominoActiveFlag = false;  // the last value given to SetTempTetrominoActive; nothing reads it
    bool organizeIsPaused = false;
    int NoRowsMatchCounter = 0;
    int NoRowsMatchLimit = 2;
    int comboCount = 0;
    bool gameOverFlag = false;
    bool bombBought = false;

public:
    bool startBombFall = false;
    float bombFallSpeed = 0.25f;  // world units per second

private:
    int bombCol = -1;
    int bombRow = -1;

public:
    bool isBombFalling = false;
    bool isBombActive = false;

private:
    bool turnComboFlag = false;
    bool fallingIsPaused = false;
    float gameOverStartTimer = 0.0f;  // real time, seconds
    bool gameOverStartTimerFlag = false;
    float timerLimit = 3.0f;
    int playerLife = 2;
    bool fourthColorUnlock = false;
    bool fifthColorUnlock = false;
    bool sixthColorUnlock = false;
    bool seventhColorUnlock = false;

public:
    bool milestoneScreenOn = false;

private:
    bool BlockControlsFlag = false;
    int overlaysListener = 0;  // the subscription that keeps BlockControlsFlag on the scene's overlays
    int prevScoreTarget = 0;
    int nextScoreTarget = rules::kFirstMilestone;
    int nextScoreTargetInc = rules::kMilestoneStep;
    static constexpr double a = 47745422.83;
    static constexpr double b = 414758.58;
    static constexpr double c = -32.86;
    float adBreakTimer = 0.0f;  // real time, seconds

public:
    bool adBreakActive = false;

private:
    bool adBreakSlideOut = true;
    std::string filePath;

    // Working state of the region search, kept out of the declared fields (the colour numbers it
    // remembers are the grid's).
    Grid<bool> matchSeen{};
    std::vector<int> matchCells;
    // Colour numbers of one check on a grid with a one-cell border, so that the fill needs no
    // bounds tests; rows are read in as the fill first comes near them.
    std::vector<int> matchLabels;
    std::vector<int> matchSpans;  // the filled runs of one fill: row, first and last bordered index
    std::array<bool, numRows> matchRowLabelled{};
    // The preview's grains kept through a release for the block (SetPreviewAside), and how many of
    // them the block has taken up.
    std::vector<SceneObject*> spareGrains;
    std::size_t spareGrainsTaken = 0;
};
