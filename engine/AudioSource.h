// A sound source on a scene object.
//
// A source plays one clip at a time: Play() on a playing source stops its clip and starts anew.
// Many sources play at once. Pitch resamples (2 is an octave up and half as long). A source's
// volume may exceed 1. Silence (listener volume 0) changes nothing else: sources still "play"
// for their clip's length.
#pragma once

#include "engine/SceneObject.h"
#include "platform/Audio.h"

class AudioSource : public ComponentOf<AudioSource> {
public:
    AudioClipRef clip;
    float pitch = 1.0f;
    float volume = 1.0f;

    void Play();
    void Stop();
    bool IsPlaying() const;

    // Engine side: what the mixer needs to know about the current play.
    long long PlayId() const { return playId_; }
    double StartedAt() const { return startedAt_; }

    AudioSource() = default;
    AudioSource(const AudioSource& o) : ComponentOf<AudioSource>(), clip(o.clip), pitch(o.pitch), volume(o.volume) {}
    ~AudioSource() override;

private:
    long long playId_ = 0;     // 0 = not playing
    double startedAt_ = 0.0;   // real time
    double endsAt_ = 0.0;      // real time
};
