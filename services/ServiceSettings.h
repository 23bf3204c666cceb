// The build's service settings: defaults, then the data folder's "settings.json", then the
// environment, each overriding the one before.
//
//   settings.json                      {"adAppKey": "0123456ab", "adPlatform": "local"}
//   GRAINLINE_AD_APP_KEY, GRAINLINE_AD_PLATFORM
//
// Defaults: the key "000000000" (the local ad stand-in accepts any key) and the platform "local".
#pragma once

#include <functional>
#include <string>

#include "platform/AppSettings.h"

class Logger;

inline constexpr const char* kDefaultAdAppKey = "000000000";
inline constexpr const char* kDefaultAdPlatform = "local";

// `getenv` reads one variable (nullptr when unset); `log` hears about a settings file that cannot be
// used, which is then ignored as a whole. The key's value is never logged.
AppSettings LoadServiceSettings(const std::string& dataDir, Logger& log,
                                const std::function<const char*(const char*)>& getenv);
