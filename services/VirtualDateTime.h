// A clock for the deterministic headless mode: a fixed start, advanced by the run's own real-time
// clock (not the machine's), and shifted by hand to test what depends on the date.
#pragma once

#include <functional>

#include "services/DateText.h"

class VirtualDateTime final : public TextFormClock {
public:
    // `elapsedRealSeconds` is read at every Now(); an empty function keeps the clock standing at `start`.
    VirtualDateTime(LocalDateTime start, std::function<double()> elapsedRealSeconds);

    LocalDateTime Now() const override;
    // Moves the clock by `seconds` (negative goes back) on top of the elapsed time.
    void Shift(double seconds) { offset_ += seconds; }
    double Offset() const { return offset_; }

private:
    LocalDateTime start_;
    std::function<double()> elapsed_;
    double offset_ = 0.0;
};
