/*
 * Gathers the settings in one pass in which the string `why` steers the file stage: it stays empty
 * while the file is usable, and its first reason ends the reading and goes into the warning.
 */
#include "services/ServiceSettings.h"

#include "platform/Json.h"
#include "platform/Scene.h"
#include "services/LocalDataFolder.h"

namespace {

// A settings file is a few lines; anything much larger is not one.
constexpr long long kMaxSettingsBytes = 16 * 1024;

}  // namespace

AppSettings LoadServiceSettings(const std::string& dataDir, Logger& log,
                                const std::function<const char*(const char*)>& getenv) {
    AppSettings settings{kDefaultAdAppKey, kDefaultAdPlatform};

    LocalDataFolder folder(dataDir);
    const std::string path = dataDir + "/settings.json";
    if (folder.Exists(path)) {
        std::string why;
        std::optional<std::string> text;
        // Checked before reading, so an oversized file is never loaded; exactly 16384 bytes still
        // passes. Either failure leaves `text` empty, which skips the parsing.
        if (folder.Size(path) > kMaxSettingsBytes) why = "larger than " + std::to_string(kMaxSettingsBytes) + " bytes";
        else if (!(text = folder.ReadAll(path))) why = "cannot be read";
        // Members land in a copy, so a good "adAppKey" followed by a numeric "adPlatform" changes
        // neither setting.
        AppSettings read = settings;
        if (text) {
            const JsonParseResult parsed = ParseJson(*text, 4);
            if (!parsed.ok) why = parsed.error;
            else if (!parsed.value.IsObject()) why = "not a JSON object";
            for (const auto& [name, value] : parsed.value.Members()) {
                // Also stops the loop before its first member when parsing has already failed.
                if (!why.empty()) break;
                std::string* target = name == "adAppKey" ? &read.adAppKey : name == "adPlatform" ? &read.adPlatform : nullptr;
                if (!target) continue;  // settings of other parts or later versions
                if (!value.IsString() || value.AsString().empty()) why = "\"" + name + "\" is not a non-empty string";
                else *target = value.AsString();
            }
        }
        if (why.empty()) settings = read;
        else log.Warning("Settings: " + path + " is ignored (" + why + ")");
    }

    // A variable set to empty text counts as unset.
    if (const char* key = getenv("GRAINLINE_AD_APP_KEY"); key && *key) settings.adAppKey = key;
    if (const char* platform = getenv("GRAINLINE_AD_PLATFORM"); platform && *platform) settings.adPlatform = platform;
    return settings;
}
