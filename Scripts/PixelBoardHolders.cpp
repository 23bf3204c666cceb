// The three shape holders: their resting places, their refill and the colour rule for new shapes.
#include <algorithm>

#include "Scripts/GameRules.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PrefKeys.h"
#include "Scripts/SceneBits.h"
#include "engine/AudioSource.h"
#include "platform/Preferences.h"
#include "platform/Random.h"

void PixelBoard::StoreOriginalShapesHolderPos() {
    for (std::size_t i = 0; i < shapesHolder.size(); ++i)
        if (shapesHolder[i]) shapesHolderPositions[i] = shapesHolder[i]->Object().WorldPosition().xy();
}

void PixelBoard::ShapeHoldersInit() {
    if (pixelColors.empty()) return;
    for (SpriteView* holder : shapesHolder)
        if (holder) PaintHolder(*holder, 0);
}

void PixelBoard::RefillShapeholders() {
    for (const SpriteView* holder : shapesHolder)
        if (!holder || holder->GetPicture()) return;
    if (isFillingShapeHolder) return;
    isFillingShapeHolder = true;
    StartRoutine(FillShapeHolders());
}

Routine PixelBoard::FillShapeHolders() {
    for (std::size_t i = 0; i < shapesHolder.size(); ++i) {
        // Real time: the holders fill on schedule even while a screen holds the game's time.
        co_await WaitForRealSeconds{0.33f};
        if (gameOverFlag) continue;
        SpriteView* holder = shapesHolder[i];
        if (!holder) continue;
        const int r = GetScene().Random().Range(0, 8);
        shapeNumInHolder[i] = r;
        CreateTetrominoRandom(holder, r);
        Trigger(&holder->Object(), "Pop");
        if (auto* audio = holder->Object().GetComponent<AudioSource>()) audio->Play();
    }
    isFillingShapeHolder = false;
    co_await WaitForFrame{};
}

void PixelBoard::CreateTetrominoRandom(SpriteView* spriteRenderer, int randomShapeIndex) {
    if (!spriteRenderer) return;
    spriteRenderer->SetPicture(randomShapeIndex >= 0 && randomShapeIndex < static_cast<int>(shapeSprites.size())
                                   ? shapeSprites[static_cast<std::size_t>(randomShapeIndex)]
                                   : nullptr);
    int k = 0;
    // The tutorial teaches with one colour so that the first clear cannot be missed.
    if (Prefs().GetInt(prefkeys::kTutorialPassed) != 0) k = GetScene().Random().Range(0, rules::ColoursInPlay(score));
    if (k < static_cast<int>(pixelColors.size())) PaintHolder(*spriteRenderer, k);
}

Color PixelBoard::ColorBlindColor(int colorNum) const {
    if (colorNum < 0) return kWhite;
    const auto k = static_cast<std::size_t>(colorNum);
    if (k < colorBlindColors.size()) return colorBlindColors[k];
    return k < pixelColors.size() ? pixelColors[k] : kWhite;
}

void PixelBoard::PaintHolder(SpriteView& holder, int colorNum) const {
    // The drawn colour stays the palette's own, which is what GetColorNum maps back to a number.
    holder.SetColor(pixelColors[static_cast<std::size_t>(colorNum)]);
    holder.SetPatternColor(ColorBlindColor(colorNum));
    holder.SetPattern(colorNum);
}

int PixelBoard::GetColorNum(Color color) const {
    // A holder's colour is always a palette entry copied as it stands, so the tolerance only has to
    // absorb rounding, never a shade.
    constexpr float kTolerance = 1e-5f * 1e-5f;
    const int n = std::min(7, static_cast<int>(pixelColors.size()));
    for (int i = 0; i < n; ++i) {
        const Color& p = pixelColors[static_cast<std::size_t>(i)];
        const float dr = color.r - p.r, dg = color.g - p.g, db = color.b - p.b, da = color.a - p.a;
        if (dr * dr + dg * dg + db * db + da * da < kTolerance) return i;
    }
    return 7;
}

void PixelBoard::ResetShapeHolderPositions() {
    for (std::size_t i = 0; i < shapesHolder.size(); ++i) {
        SpriteView* holder = shapesHolder[i];
        if (!holder) continue;
        holder->Object().SetWorldPosition(Vector3(shapesHolderPositions[i].x, shapesHolderPositions[i].y, 0.0f));
        holder->SetShown(true);
        holder->SetDrawOrder(5);
    }
}
