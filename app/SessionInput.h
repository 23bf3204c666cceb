// What a player does to a running session, shared by the scripted sessions and the bot: drags by
// touch, button presses, and the board's idle test.
#pragma once

#include <string>

#include "engine/KeyboardPlay.h"
#include "platform/Types.h"

class Engine;
class GameSession;
class PixelBoard;
class Scene;

// The board of the loaded scene; nullptr before the scene loads.
PixelBoard* FindBoard(const Scene& scene);

// Nothing moves on its own: no shape falls, no settling runs, no match pause holds, and no bomb is
// set, falling or exploding. A bomb that was bought but not thrown waits for the player and counts
// as idle.
bool BoardIsIdle(PixelBoard& board);

// A world point as a screen point in pixels, through the main camera as it stands now.
Vector2 WorldToScreen(const Scene& scene, Vector2 world);

// One drag with finger `fingerId`: down at the centre of holder `holder`'s square, 1 frame; move to
// `world`, 2 frames; up there, 2 frames. The holder must be 0, 1 or 2.
void DragShape(GameSession& session, int fingerId, int holder, Vector2 world);

// Presses the shown button bound to `handler` in the next frame and runs that frame. False, with
// the reason, when no such button is shown. A scene that has not run its first frame since it was
// built runs it before the button is looked for.
bool PressButton(GameSession& session, const std::string& handler, std::string* why);

// Where the keyboard plays (KeyboardPlay): the holders' centres, a height over the board, the
// board's middle column to aim at first, one column a step, the walls; Escape closes or opens the
// settings.
KeyboardPlay::Layout KeyboardLayout();
// What the keyboard asks of the loaded scene's board: whether a dropped shape is still in flight,
// where the middle of the held shape's preview can go between the walls, and whether the board is
// being played (the game on the screen, not over, nothing covering it).
KeyboardPlay::Board KeyboardBoard(const Engine& engine);
