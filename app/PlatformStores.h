// The services whose implementation is the build's own: the data folder, the preference store, the
// saved game's reader and the device's network. The native build keeps them on the file system and
// SQLite (app/NativeStores.cpp); the browser build on IndexedDB and browser storage
// (backends/web/WebStores.cpp). Everything else a session uses is the same in both.
#pragma once

#include <memory>
#include <string>

#include "platform/DataFolder.h"
#include "platform/Network.h"
#include "platform/PendingWrites.h"
#include "platform/Preferences.h"
#include "platform/SaveCodec.h"

class BackgroundWriter;
class Logger;

struct PlatformStores {
    // What the stores finish off the frame (the native build's flushes to the disk); null where every
    // write is finished when it returns (the browser, single-threaded). First, so that it outlives
    // the stores that hand it work.
    std::unique_ptr<PendingWrites> pending;
    // The same writer as `pending`, for the services made after the stores (the analytics file's
    // trimming); null in the browser.
    BackgroundWriter* writer = nullptr;
    std::unique_ptr<DataFolder> files;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<SavedGameCodec> savedGames;
};

// Makes `dir` ready to hold the data folder's files; false with `error` naming the path when it
// cannot be created, or cannot be written and `writeProblem` is null. With `writeProblem`, a folder
// that is there but refuses writes (read-only, a full disk) is true, with the reason in it.
bool PrepareDataFolder(const std::string& dir, std::string* error, std::string* writeProblem = nullptr);
// One running game a data folder: claims the prepared folder `dir` for this process, to be held for
// as long as the session runs. False with `error` when another copy of the game holds it; a claim
// that cannot be made for want of a lock (a read-only folder) is true with `warning` saying so. The
// browser build claims nothing here: its page lets one tab at a time write.
using FolderClaim = std::shared_ptr<void>;
bool ClaimDataFolder(const std::string& dir, FolderClaim& claim, std::string* error, std::string* warning);
// Opens the stores of the prepared folder `dir`, logging what a player's support would want to
// know (a store set aside, leftovers removed); false with `error` when a store cannot be opened.
bool OpenPlatformStores(const std::string& dir, Logger& log, PlatformStores& out, std::string* error);
// Opens stores on the prepared folder `dir` for a session that throws the folder away when it ends
// (a recording watched again): nothing is flushed to the disk or copied to the browser's storage, and
// the preferences live in memory only, never in the player's own store.
bool OpenScratchStores(const std::string& dir, Logger& log, PlatformStores& out, std::string* error);
// The device's own view of the network (a real session; headless ones use a settable one).
std::unique_ptr<NetworkReachability> MakeDeviceNetwork();
