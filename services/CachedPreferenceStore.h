// What both preference stores share: every value kept in memory, so reads never touch the storage;
// a store fills `cache_` when it opens and keeps it in step with each write it makes.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "platform/Preferences.h"

class CachedPreferenceStore : public PreferenceStore {
public:
    bool HasKey(const std::string& key) const override { return cache_.count(key) > 0; }
    int GetInt(const std::string& key, int fallback = 0) const override { return Get<int>(key, fallback); }
    std::string GetString(const std::string& key, const std::string& fallback = "") const override {
        return Get<std::string>(key, fallback);
    }
    std::map<std::string, Value> All() const override { return cache_; }

protected:
    std::map<std::string, Value> cache_;

private:
    template <typename T>
    T Get(const std::string& key, const T& fallback) const {
        const auto it = cache_.find(key);
        if (it == cache_.end()) return fallback;
        const T* value = std::get_if<T>(&it->second);
        return value ? *value : fallback;
    }
};
