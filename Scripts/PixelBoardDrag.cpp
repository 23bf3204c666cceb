// The drag: the holder picture following the finger, the preview of grains, and the release.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PlayerInputManager.h"
#include "Scripts/Tetromino.h"
#include "engine/ColorBlindLook.h"
#include "platform/FloatText.h"

namespace {
// World units.
constexpr float kBoardLine = -0.4f;        // a finger above this (and out of its square) is over the board
constexpr float kHolderLift = 0.6f;        // the dragged picture rides this far above the finger
constexpr int kPreviewGap = 10;            // rows added above the sand and the mask's height
constexpr int kPreviewTopRow = 102;
constexpr float kPreviewRightX = 4.19f;    // the right wall's column sits at 4.2
constexpr float kPreviewLeftX = 0.0f;
constexpr float kMarkerMinX = 0.36f;       // the marker follows only strictly between these
constexpr float kMarkerMaxX = 3.84f;

std::string Decimal(float v) { return FloatText(v); }

// Whether the picture held from holder `index` shows for the finger at this point (screen pixels
// and world units): in its own square or off the board it does; over the board its preview does.
bool HeldPictureShownAt(const PlayerInputManager& input, int index, Vector2 fingerScreen, Vector2 fingerWorld) {
    return input.IsInsideShapeHolderIndex(index, fingerScreen) || fingerWorld.y <= kBoardLine;
}
}  // namespace

void PixelBoard::SpawnRandomShapeOnInput() {
    auto* input = Required(PlayerInputManager, "PlayerInputManager");
    const Camera* camera = GetScene().MainCamera();
    if (!input || !camera) return;
    const Vector2 p = input->GetCurrentInputPosition();
    const Vector2 w = camera->ScreenToWorld(p);
    auto* marker = ComponentOn<SpriteView>(Required(shapeProjection, "shapeProjection"));

    if (BlockControlsFlag) {
        // The preview and the marker stay as they are until the first step without the block.
        shapeHolderIndex = -1;
        ResetShapeHolderPositions();
        input->ResetInputFlags();
        return;
    }

    if (!shapePixelsList->empty()) {
        // One shape in the air at a time: a touch in a holder waits for the landing.
        input->ResetInputFlags();
        shapeHolderIndex = -1;
    }

    if (input->InputStarted()) {
        DestroyTempTetromino();
        shapeHolderIndex = input->GetShapeHolderIndex();
        // A camera shake between the touch scan and this step can carry the start point out of
        // every square; there is then no holder to drag.
        if (shapeHolderIndex >= 0 && shapesHolder[static_cast<std::size_t>(shapeHolderIndex)]) {
            const SpriteView& holder = *shapesHolder[static_cast<std::size_t>(shapeHolderIndex)];
            if (marker) {
                marker->SetColor(holder.GetColor());
                marker->SetPatternColor(holder.PatternColor());
                marker->SetPattern(colorblind::kPlain);
                shapeProjection->SetActive(true);
            }
            const int colorNum = GetColorNum(holder.GetColor());
            const Tetromino::Mask* mask = Tetromino::ByShapeNumber(shapeNumInHolder[static_cast<std::size_t>(shapeHolderIndex)]);
            if (!mask) {
                Log().Info("No shape in holder");
                SetTempTetrominoActive(false);
            } else {
                CreateTempTetromino(*mask, w.x, colorNum);
                SetTempTetrominoActive(false);
            }
        } else {
            shapeHolderIndex = -1;
        }
    }

    if (!input->IsTouchDown()) {
        SetPreviewAside();
        ResetShapeHolderPositions();
    }

    SpriteView* holder = shapeHolderIndex >= 0 ? shapesHolder[static_cast<std::size_t>(shapeHolderIndex)] : nullptr;
    if (holder && holder->GetPicture() && input->IsTouchDown()) {
        holder->SetDrawOrder(holder->DrawOrder() + 1);  // every step, so the dragged picture stays above its neighbours
    } else {
        if (Required(shapeProjection, "shapeProjection")) shapeProjection->SetActive(false);
        DestroyTempTetromino();
    }

    if (!holder) return;
    const bool inOwnSquare = input->IsInsideShapeHolderIndex(shapeHolderIndex, p);
    if (holder->GetPicture()) {
        holder->Object().SetWorldPosition(Vector3(w.x, w.y + kHolderLift, 0.0f));
        const bool heldShown = HeldPictureShownAt(*input, shapeHolderIndex, p, w);
        if (heldShown != holder->Shown()) {
            holder->SetShown(heldShown);
            SetTempTetrominoActive(!heldShown);
        }
    }

    if (!input->IsTouchDown() && (inOwnSquare || w.y <= kBoardLine)) {
        shapeHolderIndex = -1;
        ResetShapeHolderPositions();
        return;
    }

    // The order of the tests matters: the end flag is read (and cleared) only over the board.
    if (w.y > kBoardLine && !inOwnSquare && input->InputEnded() && !input->IsTouchDown()) {
        Log().Info(Decimal(p.y));
        DestroyTempTetromino();
        ResetShapeHolderPositions();
        if (Required(shapeProjection, "shapeProjection")) shapeProjection->SetActive(false);
        const int colorNum = GetColorNum(holder->GetColor());
        const std::size_t index = static_cast<std::size_t>(shapeHolderIndex);
        if (const Tetromino::Mask* mask = Tetromino::ByShapeNumber(shapeNumInHolder[index])) {
            CreateTetromino(*mask, w.x, colorNum);
        } else {
            Log().Info("No shape in holder");
        }
        shapeNumInHolder[index] = -1;
        holder->SetPicture(nullptr);
        shapeHolderIndex = -1;
    }
}

void PixelBoard::DrawShapeProjection() {
    if (!Required(shapeProjection, "shapeProjection") || !shapeProjection->ActiveInHierarchy()) return;
    auto* input = Required(PlayerInputManager, "PlayerInputManager");
    const Camera* camera = GetScene().MainCamera();
    if (!input || !camera) return;
    const Vector2 w = camera->ScreenToWorld(input->GetCurrentInputPosition());
    MoveTempTetromino(w.x, w.y);
    if (w.x > kMarkerMinX && w.x < kMarkerMaxX) {
        const Vector3 at = shapeProjection->WorldPosition();
        shapeProjection->SetWorldPosition(Vector3(w.x, at.y, 0.0f));
    }
}

void PixelBoard::CreateTempTetromino(const std::vector<std::vector<int>>& shape, float mousePosX, int colorNum) {
    const int h = Tetromino::Rows(shape);
    const int w = Tetromino::Cols(shape);
    if (!Required(pixel, "pixel") || h <= 0 || w <= 0 || w > numCols || h > numRows) return;

    tempTetrominoRow = std::min(GetLowestEmptyRow() + h + kPreviewGap, kPreviewTopRow);
    int c = findClosestColNumber(mousePosX) - w / 2;
    if (c + w > numCols) c = numCols - w;
    else if (c < 0) c = 0;

    // The old grains were destroyed by the caller; only the list is replaced here.
    tempShapePixelsList = std::make_shared<std::vector<SceneObject*>>();
    int r = tempTetrominoRow;
    for (int i = h - 1; i >= 0; --i, --r) {
        if (r < 0) break;
        const auto& maskRow = shape[static_cast<std::size_t>(i)];
        for (int j = 0; j < w && j < static_cast<int>(maskRow.size()); ++j) {
            if (maskRow[static_cast<std::size_t>(j)] != 1) continue;
            SceneObject* grain = NewGrain(r, c + j, colorNum);  // a preview grain never enters the grid
            Pixel& px = PixelOf(grain);
            px.row = r;
            px.col = c + j;
            tempShapePixelsList->push_back(grain);
        }
    }
    tempTetrminoMiddleIndex = GetMiddlePixelIndex(*tempShapePixelsList);
}

void PixelBoard::MoveTempTetromino(float mousePosX, float mousePosY) {
    (void)mousePosY;  // the preview keeps its height; only the finger's x moves it
    auto& list = *tempShapePixelsList;
    if (list.empty() || !std::isfinite(mousePosX)) return;
    const float dx = PreviewShiftFor(mousePosX);
    const ChildFrame board(Object());
    for (SceneObject* grain : list) {
        Vector3 at = board.WorldOf(*grain);
        at.x += dx;
        board.SetWorld(*grain, at);
    }
}

float PixelBoard::PreviewShiftFor(float mousePosX) const {
    const auto& list = *tempShapePixelsList;
    if (list.empty() || !std::isfinite(mousePosX)) return 0.0f;
    const std::size_t middle = tempTetrminoMiddleIndex >= 0 && static_cast<std::size_t>(tempTetrminoMiddleIndex) < list.size()
                                   ? static_cast<std::size_t>(tempTetrminoMiddleIndex)
                                   : 0;
    const ChildFrame board(Object());  // the preview's grains are the board's children
    const float right = GetRightMostPixelPosX(list);
    const float left = GetLeftMostPixelPosX(list);
    const float mid = board.WorldOf(*list[middle]).x;
    float target = mousePosX;
    if (right > kPreviewRightX || mousePosX > mid - right + kPreviewRightX) {
        target = mid - right + kPreviewRightX;
    } else if (left < kPreviewLeftX || mousePosX < mid - left) {
        target = mid - left;
    }
    return target - mid;
}

void PixelBoard::FollowDragOnDisplay() {
    // Frames drawn between steps show the held picture, the preview and the marker where this
    // step's rules would put them for the finger's latest point.
    auto* input = Required(PlayerInputManager, "PlayerInputManager");
    const std::optional<int> finger = input ? input->TrackedFinger() : std::nullopt;
    SpriteView* holder = shapeHolderIndex >= 0 ? shapesHolder[static_cast<std::size_t>(shapeHolderIndex)] : nullptr;
    if (!finger || !holder || !holder->GetPicture() || BlockControlsFlag) return;
    DragFollow follow;
    follow.fingerId = *finger;
    const SceneObject* held = &holder->Object();
    // The next step swaps the picture and the preview as the finger crosses the board's edge.
    follow.groups.push_back({{held},
                             [held](Vector2 finger) {
                                 const Vector3 at = held->WorldPosition();
                                 return Vector2(finger.x - at.x, finger.y + kHolderLift - at.y);
                             },
                             [input, index = shapeHolderIndex](Vector2 screen, Vector2 world) {
                                 return HeldPictureShownAt(*input, index, screen, world);
                             }});
    if (!tempShapePixelsList->empty()) {
        DragFollow::Group preview;
        preview.objects.assign(tempShapePixelsList->begin(), tempShapePixelsList->end());
        preview.shift = [this](Vector2 finger) { return Vector2(PreviewShiftFor(finger.x), 0.0f); };
        preview.shown = [this, input, holder, index = shapeHolderIndex](Vector2 screen, Vector2 world) {
            const bool heldShown = HeldPictureShownAt(*input, index, screen, world);
            return heldShown != holder->Shown() ? !heldShown : tempTetrominoActiveFlag;
        };
        follow.groups.push_back(std::move(preview));
    }
    if (shapeProjection && shapeProjection->ActiveInHierarchy()) {
        const SceneObject* marker = shapeProjection;
        follow.groups.push_back({{marker}, [marker](Vector2 finger) {
                                     if (!(finger.x > kMarkerMinX && finger.x < kMarkerMaxX)) return Vector2(0.0f, 0.0f);
                                     return Vector2(finger.x - marker->WorldPosition().x, 0.0f);
                                 },
                                 {}});
    }
    GetScene().FollowDrag(std::move(follow));
}

void PixelBoard::SetTempTetrominoActive(bool active) {
    for (SceneObject* grain : *tempShapePixelsList) grain->SetActive(active);
    tempTetrominoActiveFlag = active;
}

void PixelBoard::DestroyTempTetromino() {
    // Destroyed at once, not at the end of the frame: a new preview may be built in the same step.
    // Newest first: the preview is the tail of the board's thousands of children, so each grain
    // leaves from the very end of that list instead of shifting the rest of the preview down.
    auto& list = *tempShapePixelsList;
    for (auto it = list.rbegin(); it != list.rend(); ++it) GetScene().DestroyImmediate(**it);
    tempShapePixelsList->clear();
}

void PixelBoard::SetPreviewAside() {
    // Only a preview that is the newest children of the board, in order, is kept: the block's grains
    // then stand in the board's list just where new clones would have gone.
    auto& list = *tempShapePixelsList;
    const auto& children = Object().Children();
    bool newest = spareGrains.empty() && list.size() <= children.size();
    for (std::size_t k = 0; newest && k < list.size(); ++k) {
        const SceneObject* child = children[children.size() - list.size() + k].get();
        newest = child == list[k] && !child->IsDestroyed();
    }
    if (!newest) {
        DestroyTempTetromino();
        return;
    }
    spareGrains.assign(list.begin(), list.end());
    spareGrainsTaken = 0;
    list.clear();
}

SceneObject* PixelBoard::TakeSpareGrain(int row, int col, int colorNum) {
    if (spareGrainsTaken >= spareGrains.size() || !pixel) return nullptr;
    SceneObject& grain = *spareGrains[spareGrainsTaken++];
    // As a fresh clone of the template would stand; the preview only ever moved and hid its grains.
    grain.SetLocalScale(pixel->LocalScale());
    grain.SetAlpha(pixel->Alpha());
    PaintNewGrain(grain, row, col, colorNum);
    return &grain;
}

void PixelBoard::DestroySpareGrains() {
    for (std::size_t k = spareGrains.size(); k-- > spareGrainsTaken;) GetScene().DestroyImmediate(*spareGrains[k]);
    spareGrains.clear();
    spareGrainsTaken = 0;
}

int PixelBoard::GetMiddlePixelIndex(const std::vector<SceneObject*>& list) const {
    // Counted in the grains' own columns, not their world x: single-precision x values drift by
    // enough that a grain one column off the centre can pass a 0.05 tolerance (one column is
    // exactly 0.05). In columns the rule is exact: the centre column for an odd width, either
    // of the two middle ones for an even width, the later in list order winning.
    int smallest = std::numeric_limits<int>::max();
    int largest = std::numeric_limits<int>::min();
    for (SceneObject* grain : list) {
        const int col = PixelOf(grain).col;
        smallest = std::min(smallest, col);
        largest = std::max(largest, col);
    }
    int result = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
        // Twice the distance from the centre, in columns: 0 on the centre, 1 half a column off.
        const long twice = 2L * PixelOf(list[k]).col - (static_cast<long>(smallest) + largest);
        if (twice >= -1 && twice <= 1) result = static_cast<int>(k);
    }
    return result;
}

float PixelBoard::GetRightMostPixelPosX(const std::vector<SceneObject*>& list) const {
    const ChildFrame board(Object());
    float largest = -10.0f;
    for (const SceneObject* grain : list) largest = std::max(largest, board.WorldOf(*grain).x);
    return largest;
}

float PixelBoard::GetLeftMostPixelPosX(const std::vector<SceneObject*>& list) const {
    const ChildFrame board(Object());
    float smallest = 10.0f;
    for (const SceneObject* grain : list) smallest = std::min(smallest, board.WorldOf(*grain).x);
    return smallest;
}
