// The references to scene objects, pictures and colours that the board needs its scene to provide.
#include "Scripts/PixelBoard.h"

#include <algorithm>

#include "Scripts/AdsManager.h"
#include "Scripts/CameraShake.h"
#include "Scripts/Canvas.h"
#include "Scripts/PlayerInputManager.h"
#include "Scripts/Sounds.h"
#include "Scripts/WallAnim.h"

// Each entry pairs a field's name with a sign of whether the scene provides it. Single objects go
// through Ref, while the four lists work out their own yes or no here, because a list can exist
// and still be too short or hold a null. The names are spelled as the fields are, like those
// passed to Required elsewhere in the class.
std::vector<SceneReference> PixelBoard::SceneReferences() const {
    // One null entry is enough for false, and an empty range gives true, since all_of then has
    // nothing to test. Being generic, it serves both shape lists whatever pointer-like type they
    // hold.
    const auto all = [](const auto& list) { return std::all_of(list.begin(), list.end(), [](const auto& x) { return x != nullptr; }); };
    // For the two colour lists only the count is tested: seven entries cover colour numbers 0 to
    // 6, six fail, and more than seven pass. CheckGameData bounds a saved colour number by the
    // size of pixelColors too.
    return {Ref("pixel", pixel),
            {"pixelColors", pixelColors.size() >= 7},  // one colour for each colour number in use
            {"colorBlindColors", colorBlindColors.size() >= 7},
            Ref("scoreString", scoreString),
            Ref("highscoreString", highscoreString),
            Ref("soundsObject", soundsObject),
            Ref("WallAnim", WallAnim),
            Ref("GameOverCeilingAnim", GameOverCeilingAnim),
            Ref("mainCamera", mainCamera),
            Ref("InGameCanvas", InGameCanvas),
            Ref("GameOverScreen", GameOverScreen),
            Ref("ReviveScreen", ReviveScreen),
            Ref("ColorUnlockScreen", ColorUnlockScreen),
            Ref("ColorUnlockSand", ColorUnlockSand),
            Ref("ScoreReachedScreen", ScoreReachedScreen),
            Ref("scoreReachedScreenString", scoreReachedScreenString),
            Ref("Normal_MilestoneProgressBar", Normal_MilestoneProgressBar),
            Ref("IPAD_MilestoneProgressBar", IPAD_MilestoneProgressBar),
            Ref("HelpBtn", HelpBtn),
            Ref("SettingsBtn", SettingsBtn),
            Ref("BuyBombBtn", BuyBombBtn),
            Ref("GemAwardBtnHolder", GemAwardBtnHolder),
            Ref("PlayingTutorial", PlayingTutorial),
            Ref("SaveErrorNotice", SaveErrorNotice),
            Ref("PlayerInputManager", PlayerInputManager),
            Ref("AdsManager", AdsManager),
            Ref("InGameFallingBomb", InGameFallingBomb),
            Ref("BombExplosionAnim", BombExplosionAnim),
            Ref("AdBreakScreen", AdBreakScreen),
            Ref("BombThrowScreen", BombThrowScreen),
            Ref("MilestoneScoreTargetStat", MilestoneScoreTargetStat),
            Ref("MilestoneColorUnlockStat", MilestoneColorUnlockStat),
            {"shapesHolder", all(shapesHolder)},
            {"shapeSprites", all(shapeSprites)},
            Ref("shapeProjection", shapeProjection)};
}
