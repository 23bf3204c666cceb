// The wall time of each engine frame, for the bot's report: the worst one and percentiles, in a
// fixed histogram so that a run of any length keeps the same memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

class FrameTimes {
public:
    using Clock = std::chrono::steady_clock;

    void Add(Clock::duration took);
    long long Count() const { return count_; }
    // The longest frame, milliseconds (0 before the first).
    double WorstMs() const { return worstUs_ / 1000.0; }
    // The time that `fraction` (0.99 for the 99th percentile) of the frames took at most,
    // microseconds, to the microsecond below 100 ms and as "100 ms or more" above.
    double PercentileUs(double fraction) const;
    // When the first frame ended.
    Clock::time_point FirstFrameEnd() const { return firstEnd_; }

private:
    static constexpr std::size_t kBuckets = 100000;  // one a microsecond, the last for 100 ms and more
    std::vector<std::uint32_t> buckets_ = std::vector<std::uint32_t>(kBuckets, 0);
    long long count_ = 0;
    double worstUs_ = 0.0;
    Clock::time_point firstEnd_{};
};
