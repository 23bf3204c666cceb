// Values that come with the build's configuration rather than from game code: they differ between
// builds of the same game (a store build, a test build), so the game reads them here.
#pragma once

#include <string>

struct AppSettings {
    // The ad service's application key: 9 lowercase hexadecimal characters identifying the app.
    std::string adAppKey;
    // The name of the ad mediation network, sent with every ad impression as "ad_platform".
    std::string adPlatform;
};
