// The stores of the browser build, run here on the real file system and a storage in memory: the
// data folder without renameat2 and the preference store on text entries.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "services/PortableDataFolder.h"
#include "services/TextPreferenceStore.h"
#include "tests/TestSupport.h"

namespace {

// Each test builds a store over fresh backing, changes it through the store's own calls, then
// checks both what the store answers and what the backing holds. The folder tests count callback
// runs, so a refused or failed operation shows up as a count that did not move. The preference
// tests keep the storage outside the store, which lets a second store reload what the first one
// wrote, and use the log to count reported problems.
TEST(PortableDataFolder, WritesWholeFilesAndNeverRenamesOverOne) {
    TempDir dir;
    int changes = 0;
    PortableDataFolder files(dir.Path(), [&changes] { ++changes; });
    const std::string save = dir / "gamedata.json";

    ASSERT_TRUE(files.WriteAll(save, "first"));
    ASSERT_TRUE(files.WriteAll(save, "second"));
    EXPECT_EQ(files.ReadAll(save), "second");
    EXPECT_EQ(files.Size(save), 6);
    EXPECT_FALSE(files.Exists(save + ".tmp"));
    EXPECT_EQ(changes, 2);

    // Written past the store, so the callback does not run and the count stays at 2.
    WriteBytes(dir / "gamedata.json.bad", "older");
    struct Case {
        std::string from, to;
        bool renamed;
    };
    // The cases share one folder and run in order: the last one moves the save away, so it has to
    // follow the refused rename that needs it as a source.
    const Case cases[] = {
        {save, dir / "gamedata.json.bad", false},  // the target exists: both files stay as they were
        {dir / "missing", dir / "elsewhere", false},
        {save, dir / "gamedata.json.bad.1", true},
    };
    for (const auto& c : cases) EXPECT_EQ(files.Rename(c.from, c.to), c.renamed) << c.from << " -> " << c.to;
    EXPECT_EQ(ReadBytes(dir / "gamedata.json.bad"), "older");
    EXPECT_EQ(ReadBytes(dir / "gamedata.json.bad.1"), "second");
    EXPECT_FALSE(files.Exists(save));
    // Two writes and the single successful rename; the two refused ones add nothing.
    EXPECT_EQ(changes, 3);

    EXPECT_TRUE(files.Delete(dir / "gamedata.json.bad"));
    EXPECT_FALSE(files.Delete(dir / "gamedata.json.bad"));
    EXPECT_FALSE(files.Delete(dir.Path()));  // folders are not removed
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(files.ReadAll(dir / "gamedata.json.bad"), std::nullopt);
    EXPECT_EQ(files.Size(dir / "gamedata.json.bad"), -1);
}

TEST(PortableDataFolder, AFailedWriteSaysWhyAndChangesNothing) {
    TempDir dir;
    int changes = 0;
    PortableDataFolder files(dir.Path(), [&changes] { ++changes; });
    std::string error;
    // WriteAll does not create the missing parent folder, so the write fails.
    EXPECT_FALSE(files.WriteAll(dir / "no-such-folder/gamedata.json", "x", &error));
    EXPECT_NE(error.find("no-such-folder/gamedata.json"), std::string::npos) << error;
    EXPECT_EQ(changes, 0);

    EXPECT_TRUE(PortableDataFolder::Prepare(dir / "a/b"));
    WriteBytes(dir / "plain", "x");
    // A plain file already holds the name, so no folder can be prepared there.
    EXPECT_FALSE(PortableDataFolder::Prepare(dir / "plain", &error));
    EXPECT_NE(error.find("plain"), std::string::npos) << error;
}

// The entries are public so that a test can seed raw text before a store loads it and read back
// exactly what was put.
class MemoryEntries final : public TextEntryStorage {
public:
    std::map<std::string, std::string> entries;
    bool full = false;

    std::map<std::string, std::string> LoadAll() override { return entries; }
    bool Put(const std::string& key, const std::string& value, std::string* error) override {
        // Refusing comes before the map is touched, so a failed Put leaves the key's previous
        // value in place.
        if (full) return Refuse(error);
        entries[key] = value;
        return true;
    }
    bool Remove(const std::string& key, std::string* error) override {
        if (full) return Refuse(error);
        entries.erase(key);
        return true;
    }

private:
    // Writes through the pointer unconditionally, so callers must pass a non-null error.
    static bool Refuse(std::string* error) {
        *error = "the quota has been exceeded";
        return false;
    }
};

TEST(TextPreferenceStore, KeepsIntsAndStringsApartAcrossAReload) {
    MemoryEntries storage;
    TestLog log;
    {
        // The inner scope destroys this store before the next one loads, so later answers can only
        // come from the storage.
        TextPreferenceStore prefs(storage, log);
        prefs.SetInt("Gems", 120);
        prefs.SetInt("HighScore", -5);
        prefs.SetString("LastAdTime", "2026-01-01 12:00:00");
        prefs.SetString("Note", "i:7");  // a string that looks like an int stays a string
        prefs.SetInt("Gone", 1);
        prefs.DeleteKey("Gone");
    }
    TextPreferenceStore again(storage, log);
    EXPECT_EQ(again.GetInt("Gems"), 120);
    EXPECT_EQ(again.GetInt("HighScore"), -5);
    EXPECT_EQ(again.GetString("LastAdTime"), "2026-01-01 12:00:00");
    EXPECT_EQ(again.GetString("Note"), "i:7");
    // Reading a key as the other type gives the caller's default, with no conversion.
    EXPECT_EQ(again.GetInt("Note", 3), 3);
    EXPECT_EQ(again.GetString("Gems", "none"), "none");
    EXPECT_FALSE(again.HasKey("Gone"));
    // Five keys were set and one deleted.
    EXPECT_EQ(again.All().size(), 4u);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(TextPreferenceStore, SkipsEntriesOfNeitherFormAndSurvivesAFullStorage) {
    MemoryEntries storage;
    // Bare has no type prefix, Huge exceeds a 32-bit int and Half has a trailing letter, giving
    // three warnings; Empty is a valid string of no characters.
    storage.entries = {{"Good", "i:4"}, {"Bare", "4"}, {"Huge", "i:99999999999"}, {"Half", "i:4x"}, {"Empty", "s:"}};
    TestLog log;
    TextPreferenceStore prefs(storage, log);
    EXPECT_EQ(prefs.GetInt("Good"), 4);
    EXPECT_EQ(prefs.GetString("Empty", "x"), "");
    EXPECT_FALSE(prefs.HasKey("Bare") || prefs.HasKey("Huge") || prefs.HasKey("Half"));
    EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 3u);

    storage.full = true;
    prefs.SetInt("SoundToggle", 0);
    prefs.SetInt("Gems", 10);
    prefs.DeleteKey("Good");
    EXPECT_EQ(prefs.GetInt("SoundToggle", 1), 0);  // the session goes on with what it set
    // Three changes failed in a row, yet the outage is logged once.
    ASSERT_EQ(log.Lines(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Lines(LogLevel::Error)[0].find("quota"), std::string::npos);
    storage.full = false;
    // This successful write ends the outage, so the next failure counts as a new one.
    prefs.SetInt("Gems", 11);
    storage.full = true;
    prefs.SetInt("Gems", 12);
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 2u);  // a new outage is told again
    // The refused 12 never reached the storage, which keeps the last accepted value.
    EXPECT_EQ(storage.entries["Gems"], "i:11");
}

}  // namespace
