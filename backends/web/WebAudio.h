// The browser's sound on Web Audio: each clip is decoded once into an audio buffer of the page,
// each playing source is one buffer source node with its own gain, pitch is the node's playback
// rate (2 is an octave up and half as long), and the listener volume is one gain that every voice
// passes through. Browsers start sound only after a user gesture: the page resumes the audio
// context at the first touch or click, and cues before it are not heard. Whether a source "is
// playing" is answered by the engine from the clip's length, so it is the same with or without
// sound.
// Dependencies: the page's Web Audio (backends/web/grainline.js), the engine's sound reader (WAV and Ogg Vorbis).
#pragma once

#include <map>
#include <string>

#include "engine/SoundFile.h"
#include "engine/AudioSource.h"

class WebAudio final : public AudioSystem {
public:
    // Where to write the line for a sound that cannot be read.
    void SetLog(Logger* log) { log_ = log; }

    float ListenerVolume() const override { return listener_; }
    void SetListenerVolume(float volume) override;
    AudioClipRef LoadClip(const std::string& path) override;
    void StartVoice(const AudioSource& source, long long playId) override;
    void StopVoice(long long playId) override;

private:
    int IdOf(const AudioClipRef& clip);

    Logger* log_ = nullptr;
    float listener_ = 1.0f;
    SoundClips clips_;
    std::map<const AudioClip*, int> ids_;  // clips handed to the page, which keeps their buffers
    int nextId_ = 1;
};
