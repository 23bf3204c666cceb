// The device's clock, read as local civil time (the zone's offset and daylight saving applied).
#pragma once

#include "services/DateText.h"

class SystemDateTime final : public TextFormClock {
public:
    LocalDateTime Now() const override;
};
