// What a finger drags, drawn where the finger is now.
//
// The game moves a dragged shape on its own steps (30 a second); a display draws more often. While
// a finger drags, the game tells the scene which of its objects follow that finger and how: for
// each group, a pure function from the finger's point (world units) to how far the group is drawn
// from where the last step left it (zero for the finger where that step saw it). A frame drawn
// between two steps shows those objects moved by that much for the finger's latest point. Only the
// drawing follows: no object moves, and nothing the game keeps, logs or saves changes.
#pragma once

#include <functional>
#include <vector>

#include "Types.h"

class SceneObject;

struct DragFollow {
    struct Group {
        std::vector<const SceneObject*> objects;  // each drawn with its children
        std::function<Vector2(Vector2 fingerWorld)> shift;
    };
    int fingerId = 0;
    std::vector<Group> groups;
};
