// The one test that tells a 3:4 screen (a tablet) from a tall phone screen, shared by the board's
// layout and the tutorial's.
#pragma once

#include "engine/SceneObject.h"

// Logs the screen's size ("W = 1536,  H = 2048") and whether it counts as 3:4: its width over its
// height strictly between 0.65 and 0.85, which is then logged too.
bool IsThreeByFourScreen(Scene& scene);
// The same test, quietly: for the scene builder, which lays the tablet's base positions out.
bool IsThreeByFour(const Screen& screen);

// Moves a scene object down by `d` layout units (up for a negative `d`), leaving it at depth 0.
void MoveDown(SceneObject* object, float d);
