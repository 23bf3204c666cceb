// The state dump: one JSON object that shows a tester what the running game holds.
//
//   frame, realTime, gameTime, timeScale
//   board    rows (103 strings of 85 characters, index 0 the bottom row: '.' Empty, '#' Blocked,
//            the grain's colour digit for Occupied), falling ([row, col] of the falling shape's
//            grains, in list order), preview ([x, y] world positions of the drag preview's grains)
//   fields   every int, float and bool field of the board, by name
//   holders  three objects: shape, colorNum, hasPicture, shown, x, y, order
//   labels   the text of every text label, by its scene object's name
//   active   every named scene object: whether a player can see it (active in the hierarchy, and
//            not under a sliding screen that rests parked off the screen)
//   gems     the gem purse's count
//   ads      banner, interstitialReady, rewardedAvailable, onScreen
//   colorBlind  whether the scene is drawn in its colour-blind look (the settings screen's switch)
// Where several objects share a name, the first in scene order speaks for it.
#pragma once

#include <string>

#include "platform/Json.h"

class Engine;
class SceneObject;
class Screen;

JsonValue MakeStateDump(Engine& engine);
// The dump as one line of compact JSON, followed by a newline.
std::string StateDumpText(Engine& engine);
// Writes the dump to `path`; false with the reason when the file cannot be written.
bool WriteStateDump(Engine& engine, const std::string& path, std::string* error);

// Whether a player can see `object`: active in the hierarchy and not parked off the screen, as a
// sliding screen rests between its "SlideOut" and its next "SlideIn". The dump's "active" and the
// scripts' `until` both mean this.
bool ShownToPlayer(const SceneObject& object, const Screen& screen);
