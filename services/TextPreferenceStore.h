// The preference store on a storage of text entries (the browser's localStorage): one entry per
// key, "i:" and the integer or "s:" and the string, so the two types stay apart as they do in the
// SQLite store. Reads come from a copy in memory; every write goes to the storage at once.
// A storage that refuses a write (full, or switched off) costs one log line until it works again,
// and the game goes on with the value in memory.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "services/CachedPreferenceStore.h"

class Logger;

// Where the entries live. Keys and values are UTF-8 text.
class TextEntryStorage {
public:
    virtual ~TextEntryStorage() = default;
    virtual std::map<std::string, std::string> LoadAll() = 0;
    // False with the storage's own reason in `error` when the entry was not kept.
    virtual bool Put(const std::string& key, const std::string& value, std::string* error) = 0;
    virtual bool Remove(const std::string& key, std::string* error) = 0;
};

// Entries kept in memory only, gone with the store: a session whose folder is thrown away with it
// (a recording played back) keeps nothing of its own in the player's storage.
class MemoryTextEntries final : public TextEntryStorage {
public:
    std::map<std::string, std::string> LoadAll() override { return entries_; }
    bool Put(const std::string& key, const std::string& value, std::string*) override {
        entries_[key] = value;
        return true;
    }
    bool Remove(const std::string& key, std::string*) override {
        entries_.erase(key);
        return true;
    }

private:
    std::map<std::string, std::string> entries_;
};

class TextPreferenceStore final : public CachedPreferenceStore {
public:
    // Loads every entry now; entries that are not of either form are skipped with one warning each.
    // `storage` and `log` must outlive the store.
    TextPreferenceStore(TextEntryStorage& storage, Logger& log);
    // The same, owning its storage.
    TextPreferenceStore(std::unique_ptr<TextEntryStorage> storage, Logger& log);

    void SetInt(const std::string& key, int value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void Save() override {}  // every write is already in the storage

    // The entry's text for a value, and back; false when `text` is neither form.
    static std::string Encode(const Value& value);
    static bool Decode(const std::string& text, Value& out);

private:
    void Written(bool ok, const std::string& key, const std::string& error);

    std::unique_ptr<TextEntryStorage> owned_;
    TextEntryStorage& storage_;
    Logger& log_;
    bool failing_ = false;
};
