// The headless backend: the same engine and game with no window and no sound device.
//
// What it is for: tests, the bot, benchmarks and replayable bug reports. Limitations: nothing is
// drawn unless a screenshot is asked for (that goes through the SDL software renderer), and sound
// cues are recorded instead of played. Dependencies: the engine only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/SoundFile.h"
#include "engine/AudioSource.h"
#include "engine/SceneObject.h"

// Audio that records every cue instead of playing it; "is playing" follows the clip's length.
class RecordingAudio final : public AudioSystem {
public:
    struct Cue {
        std::string clip;
        std::string object;  // name of the source's scene object
        float pitch;
        float volume;
        float listenerVolume;
        double realTime;
        long long playId;
        bool stopped;
    };

    explicit RecordingAudio(Logger* log = nullptr) : log_(log) {}
    void SetLog(Logger* log) { log_ = log; }

    float ListenerVolume() const override { return listenerVolume_; }
    void SetListenerVolume(float volume) override { listenerVolume_ = volume; }
    AudioClipRef LoadClip(const std::string& path) override;
    void StartVoice(const AudioSource& source, long long playId) override;
    void StopVoice(long long playId) override;

    // The newest cues, oldest first: at least the last kKeptCues started (all of them until then),
    // fewer than twice that; a long session's memory stays flat.
    const std::vector<Cue>& Cues() const { return cues_; }
    void ClearCues();
    static constexpr std::size_t kKeptCues = 2000;

private:
    Logger* log_;
    float listenerVolume_ = 1.0f;
    std::vector<Cue> cues_;
    std::size_t trimmed_ = 0;                            // cues dropped from the front so far
    std::unordered_map<long long, std::size_t> voices_;  // play id to its cue's number (trimmed_ + index)
    SoundClips clips_;  // every scene reload asks for the same sounds again
};

// Exactly 1/30 s a frame, so that the same inputs give the same run.
inline constexpr double kHeadlessFrameSeconds = 1.0 / 30.0;
