// The window mode: the game in a portrait desktop window with sound, mouse and touch.
#pragma once

struct Options;

// Runs until the window is closed (or Escape, or SIGTERM); returns the exit code: 0 after a
// normal close, 2 when there is no display or no usable font (the message says what to do).
int RunWindowMode(const Options& options);
