/*
 * Counts frame times in one-microsecond buckets and reads percentiles back by walking them
 * upwards.
 */
#include "app/FrameTimes.h"

#include <algorithm>
#include <cmath>

void FrameTimes::Add(Clock::duration took) {
    const double us = std::chrono::duration<double, std::micro>(took).count();
    if (count_ == 0) firstEnd_ = Clock::now();
    ++count_;
    worstUs_ = std::max(worstUs_, us);
    // Clamped before the cast, so 250000 us lands in bucket 99999, the last one.
    const auto bucket = static_cast<std::size_t>(std::clamp(us, 0.0, static_cast<double>(kBuckets - 1)));
    ++buckets_[bucket];
}

double FrameTimes::PercentileUs(double fraction) const {
    if (count_ == 0) return 0.0;
    // The rank to reach: 0.99 of 150 frames is 148.5, so 149.
    const auto wanted = static_cast<long long>(std::ceil(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(count_)));
    long long seen = 0;
    for (std::size_t i = 0; i < kBuckets; ++i) {
        seen += buckets_[i];
        if (seen >= wanted && seen > 0) return static_cast<double>(i + 1);  // the bucket's upper end
    }
    return static_cast<double>(kBuckets);
}
