/*
 * Adjusts the layout once, at creation, leaving screens other than 3:4 untouched.
 */
#include "Scripts/HelpButtonTutorial.h"

#include "Scripts/AspectRatio.h"

void HelpButtonTutorial::UpdateUIBasedOnAspectRatio() {
    if (!IsThreeByFourScreen(GetScene())) return;
    MoveDown(Instructions, 140.0f);
    // The negative distance raises the title.
    MoveDown(Title, -48.0f);
}

std::vector<SceneReference> HelpButtonTutorial::SceneReferences() const {
    return {Ref("ContinueButton", ContinueButton), Ref("Title", Title), Ref("Instructions", Instructions)};
}
