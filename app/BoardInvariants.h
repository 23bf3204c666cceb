// Checks of the board's bookkeeping that must hold after every frame, for the soaks: the bot can
// run them each frame and stop at the first frame that breaks one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Engine;
class PixelBoard;
class SceneObject;

class BoardInvariants {
public:
    // Call after each frame. Returns "" when every check holds, otherwise what broke:
    // - each Occupied cell names a live grain that sits at the cell's coordinate;
    // - no grain is named by two settled (Occupied or Blocked) cells;
    // - every live grain is settled, falling, previewed or vanishing, and only one of these;
    // - the score never goes down within one game (see NewBoard).
    std::string Check(const Engine& engine, PixelBoard& board);
    // Call when the scene has been built anew (a restart, the home button): the next Check's board
    // is a new game with its own score. The board's address cannot tell: a new board often takes
    // the memory of the old one.
    void NewBoard() { scoreSeen_ = false; }

private:
    // Where each live grain was found this frame, in an open-addressed table kept from frame to
    // frame: the soak checks every frame, and a map node per grain cost more than the frame itself.
    struct Slot {
        const SceneObject* grain = nullptr;
        std::uint8_t place = 0;
    };
    Slot* Lookup(const SceneObject* grain);

    std::vector<const SceneObject*> live_;
    std::vector<Slot> table_;
    bool scoreSeen_ = false;
    int lastScore_ = 0;
};
