// The device's persistent preference store: text keys to integers or strings.
#pragma once

#include <map>
#include <string>
#include <variant>

class PreferenceStore {
public:
    using Value = std::variant<int, std::string>;

    virtual ~PreferenceStore() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    // The stored integer, or `fallback` when the key is missing or holds a string.
    virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    // The stored string, or `fallback` when the key is missing or holds an integer.
    virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    // Makes every write durable now.
    virtual void Save() = 0;
    // Every stored key with its value, sorted by key.
    virtual std::map<std::string, Value> All() const = 0;
};
