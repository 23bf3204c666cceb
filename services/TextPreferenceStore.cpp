/*
 * Keeps typed preferences as prefixed text entries, with cache_ as the copy in memory. The
 * constructor decodes what the storage holds into cache_. Each later change updates cache_ first
 * and then the storage, so a refused write still holds for the session. Written turns the results
 * into log lines, with failing_ remembering whether the current outage was reported.
 */
#include "services/TextPreferenceStore.h"

#include <charconv>

#include "platform/Scene.h"

TextPreferenceStore::TextPreferenceStore(std::unique_ptr<TextEntryStorage> storage, Logger& log)
    : TextPreferenceStore(*storage, log) {
    // Moving the pointer leaves the storage object where it is, so the reference bound by the
    // delegated constructor stays valid.
    owned_ = std::move(storage);
}

TextPreferenceStore::TextPreferenceStore(TextEntryStorage& storage, Logger& log) : storage_(storage), log_(log) {
    for (const auto& [key, text] : storage_.LoadAll()) {
        Value value;
        if (Decode(text, value)) cache_[key] = std::move(value);
        else log_.Warning("Preference \"" + key + "\" is not a stored value and was skipped");
    }
}

std::string TextPreferenceStore::Encode(const Value& value) {
    if (const int* i = std::get_if<int>(&value)) return "i:" + std::to_string(*i);
    return "s:" + std::get<std::string>(value);
}

bool TextPreferenceStore::Decode(const std::string& text, Value& out) {
    // "i:42" gives the integer 42 and "s:" an empty string, while "i:" alone is refused.
    if (text.size() < 2 || text[1] != ':') return false;
    const std::string body = text.substr(2);
    if (text[0] == 's') {
        out = body;
        return true;
    }
    if (text[0] != 'i' || body.empty()) return false;
    int i = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), i);
    // Parsing stops at the first character that is no digit, so "i:12x" leaves end short of the
    // body's end and fails; a number too large for int sets ec.
    if (ec != std::errc{} || end != body.data() + body.size()) return false;
    out = i;
    return true;
}

void TextPreferenceStore::SetInt(const std::string& key, int value) {
    cache_[key] = value;
    std::string error;
    const bool ok = storage_.Put(key, Encode(value), &error);
    Written(ok, key, error);
}

void TextPreferenceStore::SetString(const std::string& key, const std::string& value) {
    cache_[key] = value;
    std::string error;
    const bool ok = storage_.Put(key, Encode(value), &error);
    Written(ok, key, error);
}

void TextPreferenceStore::DeleteKey(const std::string& key) {
    if (cache_.erase(key) == 0) return;
    std::string error;
    const bool ok = storage_.Remove(key, &error);
    Written(ok, key, error);
}

void TextPreferenceStore::Written(bool ok, const std::string& key, const std::string& error) {
    if (ok) {
        failing_ = false;
        return;
    }
    if (failing_) return;  // one line per outage, not one per write
    failing_ = true;
    log_.Error("Preferences could not be stored (\"" + key + "\"): " + error + "; they are kept for this session only");
}
