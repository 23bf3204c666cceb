/*
 * Logs sounds as cues instead of playing them: StartVoice numbers each cue and drops the oldest in
 * bulk, StopVoice finds its cue through voices_.
 */
#include "backends/headless/HeadlessPlatform.h"
#include "engine/SoundFile.h"

AudioClipRef RecordingAudio::LoadClip(const std::string& path) { return clips_.Load(path, log_); }

void RecordingAudio::StartVoice(const AudioSource& source, long long playId) {
    // With 3999 cues held, drop is 2000: 1999 stay and the new one makes 2000, so the costly erase
    // at the front is rare.
    if (cues_.size() + 1 >= 2 * kKeptCues) {
        const std::size_t drop = cues_.size() - kKeptCues + 1;
        for (std::size_t i = 0; i < drop; ++i) {
            auto it = voices_.find(cues_[i].playId);
            // A play id started again points at its newer cue and must keep that entry.
            if (it != voices_.end() && it->second == trimmed_ + i) voices_.erase(it);
        }
        cues_.erase(cues_.begin(), cues_.begin() + static_cast<std::ptrdiff_t>(drop));
        trimmed_ += drop;
    }
    voices_[playId] = trimmed_ + cues_.size();
    cues_.push_back({source.clip ? source.clip->name : "", source.Object().Name(), source.pitch, source.volume,
                     listenerVolume_, source.GetScene().Time().RealTime(), playId, false});
}

void RecordingAudio::StopVoice(long long playId) {
    // Found by its id, not by a scan of every cue so far: sources stop their voices all the time.
    auto it = voices_.find(playId);
    if (it == voices_.end()) return;
    if (it->second >= trimmed_) cues_[it->second - trimmed_].stopped = true;
    voices_.erase(it);
}

void RecordingAudio::ClearCues() {
    cues_.clear();
    voices_.clear();
    trimmed_ = 0;
}
