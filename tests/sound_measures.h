// Measures of a sound that survive a lossy codec and resampling, for holding the game's sounds to
// what their lossless originals measured (tests/golden/sounds.tsv, written by tools/make-sounds.sh
// with sox's `stat`, whose definitions these follow).
#pragma once

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct SoundMeasures {
    std::size_t frames = 0;
    int rate = 0;
    double rms = 0.0;        // root mean square of the samples
    double peak = 0.0;       // the largest sample's magnitude
    double frequency = 0.0;  // rough pitch in Hz: RMS of the sample-to-sample change over the RMS, x rate / 2 pi
    // The same ratio read as the one tone it would be at this rate (2 sin(pi f / rate) for a tone),
    // so that the measure of a sound changes little when it is resampled to another rate.
    double tone = 0.0;
};

inline SoundMeasures Measure(const std::vector<float>& samples, int rate) {
    SoundMeasures m;
    m.frames = samples.size();
    m.rate = rate;
    double sum2 = 0.0, delta2 = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double v = samples[i];
        sum2 += v * v;
        m.peak = std::max(m.peak, std::fabs(v));
        if (i > 0) delta2 += (v - samples[i - 1]) * (v - samples[i - 1]);
    }
    if (samples.empty() || sum2 <= 0.0) return m;
    m.rms = std::sqrt(sum2 / static_cast<double>(samples.size()));
    const double ratio = std::sqrt(delta2 / sum2);
    m.frequency = ratio * rate / (2.0 * M_PI);
    m.tone = std::asin(std::min(1.0, ratio / 2.0)) * rate / M_PI;
    return m;
}

// name -> measures, from the table's tab-separated lines (lines starting with # are comments).
inline std::map<std::string, SoundMeasures> ReadSoundTable(const std::string& path) {
    std::map<std::string, SoundMeasures> table;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        SoundMeasures m;
        if (fields >> name >> m.frames >> m.rate >> m.rms >> m.peak >> m.frequency) table[name] = m;
    }
    return table;
}

// Whether `got` is within `fraction` of `want`.
inline bool Near(double got, double want, double fraction) { return std::fabs(got - want) <= fraction * std::fabs(want); }
