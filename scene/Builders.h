// The builders of the scene's groups. Each makes its objects once and complete (every picture,
// colour, size, clip and sound is set where the object is made) and sets the references that
// behaviours keep to them; BuildGameScene calls them in the order the scene holds its objects and
// wires what crosses groups. A new screen is one more builder here, in a file of its own.
#pragma once

#include "engine/SceneObject.h"

class Canvas;
class PixelBoard;
class AdsManager;
class IARManager;
class PlaybackScreen;

namespace builders {

// ---- The world, under "GameplayEssentials". ----

// The board with its grain template and palette, the two walls and their flash, and the ceiling
// warning that blinks at game over.
PixelBoard& BuildBoard(Scene& scene, SceneObject& essentials);
// The three shape holders and the marker of the landing columns.
void BuildHolders(Scene& scene, SceneObject& essentials, PixelBoard& board);
// The falling bomb and its blast.
void BuildBomb(Scene& scene, SceneObject& essentials, PixelBoard& board);
// The well the sand falls into and a tray under each holder.
void BuildBoardBackdrop(Scene& scene, SceneObject& essentials);

// ---- The interface, under "InGameCanvas". ----

// The playing screen: score and best, the milestone bars, the buttons (the gem-reward button shows
// only while a rewarded ad is held), the tutorial hint and the score popup.
void BuildHud(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas, AdsManager& ads);
// The gem purse between the buttons that earn and spend gems.
void BuildGemPurse(Scene& scene, SceneObject& canvasObj, Canvas& canvas, AdsManager& ads);

// The screens, one file each (Screen*.cpp).
// Each returns its "Watch best game" button, which BuildPlaybackScreen binds.
SceneObject& BuildGameOverScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas);
void BuildReviveScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas);
void BuildColorUnlockScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas);
void BuildScoreReachedScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas);
void BuildAdBreakScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board);
void BuildBombThrowScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas);
SceneObject& BuildMainMenu(Scene& scene, SceneObject& canvasObj, Canvas& canvas);
void BuildTutorialScreen(Scene& scene, SceneObject& canvasObj, Canvas& canvas);
void BuildSettingsScreen(Scene& scene, SceneObject& canvasObj, Canvas& canvas);
void BuildStatsScreen(Scene& scene, SceneObject& canvasObj, Canvas& canvas);
void BuildReviewScreen(Scene& scene, SceneObject& canvasObj, IARManager& iar);
// The playback screen over everything ("Watch best game"); it binds the buttons that open it.
PlaybackScreen& BuildPlaybackScreen(Scene& scene, SceneObject& canvasObj, Canvas& canvas);

}  // namespace builders
