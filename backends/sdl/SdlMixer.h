// The device's sound on SDL2_mixer: each playing audio source is one mixer channel.
//
// What it is for: the window mode's audio. A source's pitch is played by resampling its clip
// through SDL's audio stream (a pitch of 2 is an octave up and half as long); each resampled clip
// is kept per clip and pitch, so a cue costs one conversion the first time only. The listener
// volume scales every channel, those already playing included. Whether a source "is playing" is
// answered by the engine from the clip's length, so it is the same with or without a device.
// Limitations: a source volume above 1 is baked into the resampled samples (clipped at full
// scale), since a mixer channel cannot go louder than its input; when every channel is busy the
// mixer adds more up to 64, and past that a new cue is dropped. With no audio device (or
// SDL_AUDIODRIVER naming none that works) everything is accepted and nothing is heard.
// Dependencies: SDL2, SDL2_mixer, the engine's sound reader (WAV and Ogg Vorbis).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/SoundFile.h"
#include "engine/AudioSource.h"

struct Mix_Chunk;

class SdlMixer final : public AudioSystem {
public:
    // Opens the default audio device; the mixer is silent when there is none.
    SdlMixer();
    ~SdlMixer() override;
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    // Where to write; the line saying whether a device was found is written at once.
    void SetLog(Logger* log);
    bool HasDevice() const { return open_; }
    // Stops every sound now and starts none after (the app is closing).
    void Silence();

    float ListenerVolume() const override { return listener_; }
    void SetListenerVolume(float volume) override;
    AudioClipRef LoadClip(const std::string& path) override;
    void StartVoice(const AudioSource& source, long long playId) override;
    void StopVoice(long long playId) override;

    // What the device is doing now, for tests: channels sounding, and one play's state and level.
    int SoundingVoices() const;
    bool IsSounding(long long playId) const;
    // The channel volume of a play, 0 to 128 (-1 when it is not sounding).
    int VoiceLevel(long long playId) const;
    // How long the clip lasts on the device at `pitch`, in seconds, once resampled (0 without a device).
    double PlayedSeconds(const AudioClipRef& clip, float pitch);
    // What the device is given for the clip at `pitch` and `gain` (the part of a volume above 1),
    // as mono samples at DeviceRate(); empty without a device.
    std::vector<float> PlayedSamples(const AudioClipRef& clip, float pitch, float gain);
    int DeviceRate() const { return deviceRate_; }

private:
    struct Converted {
        AudioClipRef clip;            // keeps the key's address from being reused
        std::vector<unsigned char> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    struct Channel {
        long long playId = 0;
        float volume = 1.0f;  // the source's volume, at most 1 here (the rest is in the samples)
    };

    Mix_Chunk* ChunkFor(const AudioClipRef& clip, float pitch, float gain);
    int ChannelOf(long long playId) const;
    int LevelFor(float volume) const;

    bool open_ = false;
    bool silenced_ = false;
    std::string status_;
    Logger* log_ = nullptr;
    float listener_ = 1.0f;
    int deviceRate_ = 44100;
    unsigned short deviceFormat_ = 0;
    int deviceChannels_ = 2;
    std::vector<Channel> channels_;
    std::map<std::tuple<const AudioClip*, int, int>, Converted> converted_;  // clip, pitch and gain in 1/100
    SoundClips clips_;
};
