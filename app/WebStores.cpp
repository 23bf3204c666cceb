// The browser build's stores: the data folder in memory, copied to IndexedDB after every change;
// preferences in localStorage; the saved game on the streaming reader; the network as the browser
// sees it.
#include <cstdlib>
#include <string>

#include "app/PlatformStores.h"
#include "backends/web/WebHost.h"
#include "engine/SceneObject.h"
#include "services/LocalDataFolder.h"
#include "services/MemoryDataFolder.h"
#include "services/PortableDataFolder.h"
#include "services/SaveCodecStreaming.h"
#include "services/TextPreferenceStore.h"

namespace {

// Takes a text the page allocated; "" for none.
std::string Take(char* text) {
    if (!text) return {};
    std::string out(text);
    std::free(text);
    return out;
}

class BrowserEntries final : public TextEntryStorage {
public:
    std::map<std::string, std::string> LoadAll() override {
        std::map<std::string, std::string> out;
        const int n = grainline_prefs_count();
        for (int i = 0; i < n; ++i) out[Take(grainline_prefs_key(i))] = Take(grainline_prefs_value(i));
        return out;
    }
    bool Put(const std::string& key, const std::string& value, std::string* error) override {
        return Kept(grainline_prefs_put(key.c_str(), value.c_str()), error);
    }
    bool Remove(const std::string& key, std::string* error) override {
        return Kept(grainline_prefs_remove(key.c_str()), error);
    }

private:
    static bool Kept(char* refusal, std::string* error) {
        if (!refusal) return true;
        *error = Take(refusal);
        return false;
    }
};

class BrowserReachability final : public NetworkReachability {
public:
    bool IsReachable() const override { return grainline_online() != 0; }
};

// Copies the folder after each change. A copy runs in the background; its failure is learnt at the
// next change and logged once until a copy succeeds again.
class StorageFlush {
public:
    explicit StorageFlush(Logger& log) : log_(log) {}
    void operator()() {
        const std::string error = Take(grainline_storage_error());
        if (!error.empty() && !failing_)
            log_.Error("The saved data could not be copied to the browser's storage: " + error +
                       "; the game goes on and will try again at the next save");
        failing_ = !error.empty();
        grainline_storage_flush();
    }

private:
    Logger& log_;
    bool failing_ = false;
};

}  // namespace

bool PrepareDataFolder(const std::string& dir, std::string* error, std::string* writeProblem) {
    return LocalDataFolder::Prepare(dir, error, writeProblem);
}

bool ClaimDataFolder(const std::string&, FolderClaim& claim, std::string*, std::string*) {
    claim.reset();
    return true;
}

bool OpenPlatformStores(const std::string& dir, Logger& log, PlatformStores& out, std::string*) {
    out.files = std::make_unique<PortableDataFolder>(dir, StorageFlush(log));
    out.prefs = std::make_unique<TextPreferenceStore>(std::make_unique<BrowserEntries>(), log);
    out.savedGames = std::make_unique<StreamingSavedGameCodec>();
    return true;
}

bool OpenScratchStores(const std::string& dir, Logger& log, PlatformStores& out, std::string*) {
    out.files = std::make_unique<MemoryDataFolder>(dir);
    out.prefs = std::make_unique<TextPreferenceStore>(std::make_unique<MemoryTextEntries>(), log);
    out.savedGames = std::make_unique<StreamingSavedGameCodec>();
    return true;
}

std::unique_ptr<NetworkReachability> MakeDeviceNetwork() { return std::make_unique<BrowserReachability>(); }
