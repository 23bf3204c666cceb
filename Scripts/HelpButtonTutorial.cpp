#include "Scripts/HelpButtonTutorial.h"

#include "Scripts/AspectRatio.h"

void HelpButtonTutorial::UpdateUIBasedOnAspectRatio() {
    if (!IsThreeByFourScreen(GetScene())) return;
    MoveDown(Instructions, 140.0f);
    MoveDown(Title, -48.0f);
}
