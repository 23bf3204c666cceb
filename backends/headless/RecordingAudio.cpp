#include "backends/headless/HeadlessPlatform.h"
#include "engine/WavFile.h"

AudioClipRef RecordingAudio::LoadClip(const std::string& path) {
    std::string error;
    AudioClipRef clip = LoadWavFile(path, &error);
    if (!clip && log_) log_->Warning("Sound not loaded: " + error);
    return clip;
}

void RecordingAudio::StartVoice(const AudioSource& source, long long playId) {
    cues_.push_back({source.clip ? source.clip->name : "", source.Object().Name(), source.pitch, source.volume,
                     listenerVolume_, source.GetScene().Time().RealTime(), playId, false});
}

void RecordingAudio::StopVoice(long long playId) {
    for (auto& c : cues_)
        if (c.playId == playId) c.stopped = true;
}
