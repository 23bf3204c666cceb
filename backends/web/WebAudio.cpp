/*
 * Copies each clip's samples to the page the first time a voice needs them, then starts and stops
 * voices by play number.
 */
#include "backends/web/WebAudio.h"

#include "backends/web/WebHost.h"
#include "engine/SoundFile.h"

void WebAudio::SetListenerVolume(float volume) {
    // Negative volumes become 0; values above 1 pass unchanged.
    listener_ = volume < 0.0f ? 0.0f : volume;
    grainline_audio_listener(listener_);
}

AudioClipRef WebAudio::LoadClip(const std::string& path) {
    return clips_.Load(path, log_);
}

int WebAudio::IdOf(const AudioClipRef& clip) {
    // Clips are loaded once per path and kept by clips_, so an address names one clip for good.
    auto it = ids_.find(clip.get());
    if (it != ids_.end()) return it->second;
    const int id = nextId_++;
    ids_[clip.get()] = id;
    grainline_audio_clip(id, clip->samples.data(), static_cast<int>(clip->samples.size()), clip->sampleRate);
    return id;
}

void WebAudio::StartVoice(const AudioSource& source, long long playId) {
    if (!source.clip || source.clip->samples.empty()) return;
    // IdOf runs while the arguments are evaluated, so a new clip reaches the page before the start
    // call names its id.
    grainline_audio_start(static_cast<double>(playId), IdOf(source.clip), source.pitch, source.volume);
}

void WebAudio::StopVoice(long long playId) { grainline_audio_stop(static_cast<double>(playId)); }
