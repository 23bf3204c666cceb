// Audio playback: clips, the master listener volume and the mixer behind the sources on scene
// objects (engine/AudioSource.h).
//
// A source plays one clip at a time: Play() on a playing source stops its clip and starts anew.
// Many sources play at once. Pitch resamples (2 is an octave up and half as long). A source's
// volume may exceed 1. Silence (listener volume 0) changes nothing else: sources still "play"
// for their clip's length.
#pragma once

#include <memory>
#include <string>
#include <vector>

class AudioSource;

// Decoded sound: mono float samples.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;
    float Length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f; }
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// The device's audio: loading clips, the listener volume, and the mixer behind the sources.
class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    virtual float ListenerVolume() const = 0;
    virtual void SetListenerVolume(float volume) = 0;
    // Loads a sound file (Ogg Vorbis or WAV); nullptr (and a log line) when it cannot be read.
    virtual AudioClipRef LoadClip(const std::string& path) = 0;

    // Called by sources.
    virtual void StartVoice(const AudioSource& source, long long playId) = 0;
    virtual void StopVoice(long long playId) = 0;
};
