// The device's clock, read as local civil time (the zone's offset and daylight saving applied).
#pragma once

#include "platform/DateTime.h"

class SystemDateTime final : public DateTimeService {
public:
    LocalDateTime Now() const override;
};
