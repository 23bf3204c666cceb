// The native build's stores: files through POSIX, preferences in SQLite, the saved game on simdjson.
#include "app/PlatformStores.h"

#include "engine/SceneObject.h"
#include "services/BackgroundWriter.h"
#include "services/DataFolderClaim.h"
#include "services/InterfaceReachability.h"
#include "services/LocalDataFolder.h"
#include "services/MemoryDataFolder.h"
#include "services/SaveCodec.h"
#include "services/SqlitePreferenceStore.h"
#include "services/TextPreferenceStore.h"

bool PrepareDataFolder(const std::string& dir, std::string* error, std::string* writeProblem) {
    return LocalDataFolder::Prepare(dir, error, writeProblem);
}

bool ClaimDataFolder(const std::string& dir, FolderClaim& claim, std::string* error, std::string* warning) {
    std::shared_ptr<DataFolderClaim> taken = DataFolderClaim::Take(dir, error, warning);
    if (!taken) return false;
    claim = std::move(taken);
    return true;
}

bool OpenPlatformStores(const std::string& dir, Logger& log, PlatformStores& out, std::string* error) {
    // The flushes to the disk (a few to a hundred milliseconds each under load) go to a thread of
    // their own; the frame that saves only writes the bytes.
    auto writer = std::make_unique<BackgroundWriter>();
    auto files = std::make_unique<LocalDataFolder>(dir, writer.get(), &log);
    if (const int stale = files->RemoveLeftoverTemporaries(); stale > 0)
        log.Info("Removed " + std::to_string(stale) + " unfinished temporary file(s) left by an earlier run");
    auto prefs = SqlitePreferenceStore::Open(dir, log, error, writer.get());
    if (!prefs) return false;
    out.writer = writer.get();
    out.pending = std::move(writer);
    out.files = std::move(files);
    out.prefs = std::move(prefs);
    out.savedGames = std::make_unique<JsonSavedGameCodec>();
    return true;
}

bool OpenScratchStores(const std::string& dir, Logger& log, PlatformStores& out, std::string*) {
    out.files = std::make_unique<MemoryDataFolder>(dir);
    out.prefs = std::make_unique<TextPreferenceStore>(std::make_unique<MemoryTextEntries>(), log);
    out.savedGames = std::make_unique<JsonSavedGameCodec>();
    return true;
}

std::unique_ptr<NetworkReachability> MakeDeviceNetwork() { return std::make_unique<InterfaceReachability>(); }
