// The Stats card, opened from the main menu: how the player has played, read afresh from the
// preference store (Scripts/PlayStats.h) each time it opens.
#pragma once

#include <vector>

#include "engine/SceneObject.h"

class Sounds;

class StatsScreen : public BehaviourOf<StatsScreen> {
public:
    std::vector<SceneReference> SceneReferences() const override;

    // Fills the values and puts the card over the menu.
    void OpenStats();
    void CloseStats();

    // ---- Scene references, in declaration order. ----
    SceneObject* Card = nullptr;
    TextLabel* GamesPlayedTxt = nullptr;
    TextLabel* BestScoreTxt = nullptr;
    TextLabel* BestScoreWhenTxt = nullptr;
    TextLabel* AverageTxt = nullptr;
    TextLabel* ClearsTxt = nullptr;
    TextLabel* ComboTxt = nullptr;
    TextLabel* BombsTxt = nullptr;
    TextLabel* RevivesTxt = nullptr;
    TextLabel* ColoursTxt = nullptr;
    ObjectRef<Sounds> SoundsObject;
};
