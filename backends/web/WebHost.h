// The browser backend: what the page's JavaScript (backends/web/grainline.js, linked with
// --js-library) gives the game. Everything here is called on the page's one thread.
//
// Storage: the data folder is a memory file system mounted at the data path and copied to
// IndexedDB after each change (a copy is asked for; they are coalesced, and one that fails is
// reported once by StorageError): the files that changed, and of a recording only what was
// appended to it (GrainlineFolder in grainline.js). Each change of the saved game is also copied at once to
// localStorage, numbered, so that a start takes the newer copy (GrainlineSaves in grainline.js).
// Preferences are entries in the page's localStorage; where that is refused (private windows,
// node) they live in memory for the session.
// Only the tab holding the page's writer lock writes any of these; in another tab the folder's
// changes and the preferences stay in memory.
// Dependencies: emscripten's html5 and IDBFS libraries, no downloads.
#pragma once

extern "C" {
// One pulse of the phone's vibration, where the browser has it (navigator.vibrate); nothing elsewhere.
void grainline_vibrate(int milliseconds);
// 1 when the device asks for reduced motion (prefers-reduced-motion), else 0.
int grainline_prefers_reduced_motion();

// Asks for the data folder to be copied to its lasting store.
void grainline_storage_flush();
// The reason the last copy failed (caller frees it), or nullptr while copies work.
char* grainline_storage_error();

// The stored preference entries: count, then key and value by index (caller frees them).
int grainline_prefs_count();
char* grainline_prefs_key(int index);
char* grainline_prefs_value(int index);
// Stores or removes one entry; nullptr when it was kept, else the storage's reason (caller frees it).
char* grainline_prefs_put(const char* key, const char* value);
char* grainline_prefs_remove(const char* key);

// Whether the browser believes it is online.
int grainline_online();

// Web Audio: a clip's mono samples (copied into a buffer of the page, once per id), a voice started
// or stopped by its play id, and the listener volume.
void grainline_audio_clip(int id, const float* samples, int count, int sampleRate);
void grainline_audio_start(double playId, int clipId, float pitch, float volume);
void grainline_audio_stop(double playId);
void grainline_audio_listener(float volume);
// Resumes the audio context (call inside a user gesture); what has been played, as JSON (caller frees it).
void grainline_audio_resume();
char* grainline_audio_state();
}
