// What a finger drags, drawn where the finger is now.
//
// The game moves a dragged shape on its own steps (30 a second); a display draws more often. While
// a finger drags, the game tells the scene which of its objects follow that finger and how: for
// each group, a pure function from the finger's point (world units) to how far the group is drawn
// from where the last step left it (zero for the finger where that step saw it), and, where a step
// shows one thing or another for the finger's place (the held picture off the board, its preview
// over it), whether the group's own pictures show there. A frame drawn between two steps shows
// those objects moved by that much, shown or hidden, for the finger's latest point. Only the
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
        // Empty: shown or hidden as the last step left them.
        std::function<bool(Vector2 fingerScreen, Vector2 fingerWorld)> shown;
    };
    int fingerId = 0;
    std::vector<Group> groups;
};
