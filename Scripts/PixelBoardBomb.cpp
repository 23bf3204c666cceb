// The bomb: a free or bought bomb that falls onto the sand and blasts a round hole.
#include <cmath>
#include <string>

#include "Scripts/CameraShake.h"
#include "Scripts/Canvas.h"
#include "Scripts/Gems.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PlayStats.h"
#include "engine/Overlays.h"
#include "platform/Preferences.h"
#include "Scripts/PrefKeys.h"
#include "Scripts/SceneBits.h"
#include "Scripts/Sounds.h"
#include "platform/FloatText.h"
#include "platform/Random.h"
#include "platform/Touch.h"

namespace {
constexpr float kBlastRadius = 1.2f;        // world units: 24 cells
constexpr float kBlastSeconds = 1.2f;       // game time between the blast and the settling
constexpr int kFreeBombFirstCol = 6;        // a free bomb keeps clear of the walls
constexpr int kFreeBombLastCol = 77;
constexpr int kBombRestRow = 102;           // where the bomb waits, unseen, between bombs
constexpr int kBombRestCol = 42;

std::string Decimal(float v) { return FloatText(v); }

void Show(SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace

bool PixelBoard::BombHoldsBoard() const { return startBombFall || isBombFalling || isBombActive; }

void PixelBoard::StartBombFall() {
    if (startBombFall) {
        // A free bomb comes without a target and picks one inside the pile.
        const bool aimed = bombCol >= 0 && bombCol < numCols && bombRow >= 0 && bombRow < numRows;
        if (!aimed) {
            bombCol = GetScene().Random().Range(kFreeBombFirstCol, kFreeBombLastCol + 1);
            const int top = GetLowestEmptyRowInCol(bombCol);
            bombRow = top > 0 ? GetScene().Random().Range(0, top) : 0;
        }
        if (Required(InGameFallingBomb, "InGameFallingBomb")) {
            InGameFallingBomb->SetWorldPosition(Vector3(cellCoordinates[numRows - 1][bombCol]));
            InGameFallingBomb->SetActive(true);
            Trigger(Required(InGameFallingBomb, "InGameFallingBomb"), "Start");
        }
        // The falling block hangs and the sand holds still until the blast has settled.
        organizeIsPaused = true;
        fallingIsPaused = true;
        isBombFalling = true;
        startBombFall = false;
        playstats::NoteBombUsed(Prefs());
    }

    if (Required(InGameFallingBomb, "InGameFallingBomb") && InGameFallingBomb->ActiveSelf()) {
        Vector3 p = InGameFallingBomb->WorldPosition();
        p.y -= bombFallSpeed * Time().FixedDeltaTime();
        InGameFallingBomb->SetWorldPosition(p);
    }

    if (bombCol < 0 || bombRow < 0) return;
    const Vector2 target = cellCoordinates[bombRow][bombCol];
    // Without a bomb to show, the blast comes at once rather than never.
    if (Required(InGameFallingBomb, "InGameFallingBomb") && InGameFallingBomb->WorldPosition().y >= target.y) return;
    if (Required(InGameFallingBomb, "InGameFallingBomb")) {
        InGameFallingBomb->SetActive(false);
        InGameFallingBomb->SetWorldPosition(Vector3(cellCoordinates[kBombRestRow][kBombRestCol]));
    }
    StartRoutine(BombBlast(target));
    Log().Info("Detonation on : " + Decimal(target.x) + " " + Decimal(target.y));
    bombCol = -1;
    bombRow = -1;
}

void PixelBoard::ThrowBoughtBomb() {
    const Camera* camera = GetScene().MainCamera();
    if (!camera || !GetScene().GetServices().touches) return;
    const TouchInput& pointer = GetScene().Touches();
    const Vector2 w = camera->ScreenToWorld(pointer.PointerPosition());
    if (!bombBought || !pointer.PointerReleasedThisFrame()) return;
    // Only the throw screen's own tap throws: a finger lifted on a screen opened over it (the
    // settings, an ad) is that screen's.
    if (BombThrowScreen && GetScene().Overlays().Top() != BombThrowScreen) return;
    // A bomb already under way (a free one dropped meanwhile) goes off first: throwing now would
    // re-aim it in flight, or let its blast end lift the pause under this one. The bought bomb
    // waits for a release after it.
    if (BombHoldsBoard()) return;
    // Strictly inside the cell centres; a release anywhere else keeps the bomb for the next one.
    const bool inside = w.x > cellCoordinates[0][0].x && w.x < cellCoordinates[0][numCols - 1].x &&
                        w.y > cellCoordinates[0][0].y && w.y < cellCoordinates[numRows - 1][0].y;
    if (!inside) return;

    Log().Info("Bomb Thow " + Decimal(w.x) + " " + Decimal(w.y));
    Show(Required(BombThrowScreen, "BombThrowScreen"), false);
    bombBought = false;
    Prefs().DeleteKey(prefkeys::kWaitingBombCost);  // thrown: nothing left to pay back
    startBombFall = true;
    bombCol = findClosestColNumber(w.x);
    bombRow = findClosestRowNumber(w.y);
    Show(Required(HelpBtn, "HelpBtn"), true);
    if (BombThrowScreen) GetScene().Overlays().Close(*BombThrowScreen);
}

void PixelBoard::RefundBoughtBomb() {
    if (!bombBought) return;
    bombBought = false;
    Show(Required(BombThrowScreen, "BombThrowScreen"), false);
    Show(Required(HelpBtn, "HelpBtn"), true);
    if (BombThrowScreen) GetScene().Overlays().Close(*BombThrowScreen);
    if (auto* canvas = Required(InGameCanvas, "InGameCanvas")) canvas->RefundBoughtBomb();
}

Routine PixelBoard::BombBlast(Vector2 blastPosition) {
    isBombFalling = false;
    isBombActive = true;
    if (Required(BombExplosionAnim, "BombExplosionAnim")) {
        BombExplosionAnim->SetWorldPosition(Vector3(blastPosition));
        BombExplosionAnim->SetActive(true);
        Trigger(Required(BombExplosionAnim, "BombExplosionAnim"), "Start");
    }
    VibratePopIfOn();
    if (auto* sounds = Required(soundsObject, "soundsObject")) sounds->PlayBombExplosionSound();
    if (auto* shake = Required(mainCamera, "mainCamera")) shake->TriggerShake();

    const int scoreBefore = score;
    restSaveDue = true;
    for (int r = GetLowestEmptyRow(); r >= 0; --r) {
        for (int col = 0; col < numCols; ++col) {
            if (cellStates[r][col] != CellState::Occupied) continue;
            const Vector2 d = cellCoordinates[r][col] - blastPosition;
            if (std::sqrt(d.x * d.x + d.y * d.y) > kBlastRadius) continue;
            ClearCell(r, col, GrainExit::Vanish);
            AddScore(1);
        }
    }

    const float bottom = cellCoordinates[0][0].y;
    const float span = cellCoordinates[numRows - 1][0].y - bottom;
    const float ratio = span != 0.0f ? (cellCoordinates[GetLowestEmptyRow()][0].y - bottom) / span : 0.0f;
    const Color colour = pixelColors.empty()
                             ? kWhite
                             : pixelColors[static_cast<std::size_t>(GetScene().Random().Range(0, static_cast<int>(pixelColors.size())))];
    if (auto* canvas = Required(InGameCanvas, "InGameCanvas")) canvas->StartScoreIncrementAnim(score - scoreBefore, ratio, colour, 0);
    UpdateScoreOnUI();

    co_await WaitForSeconds{kBlastSeconds};

    Show(Required(BombExplosionAnim, "BombExplosionAnim"), false);
    organizeIsPaused = false;
    fallingIsPaused = false;
    isBombActive = false;
    // The settling fills the hole and, as after any settling, checks for a match and for game over.
    StartRoutine(OrganizePixels());
}
