// Audio sources: play state is kept here, on real time, so "is playing" is the same with or without a device.
#include <cmath>

#include "engine/Engine.h"
#include "engine/AudioSource.h"

namespace {
long long g_nextPlayId = 0;
}

void AudioSource::Play() {
    AudioSystem& audio = GetScene().Audio();
    if (playId_) audio.StopVoice(playId_);
    playId_ = 0;
    if (!clip) return;
    const double now = GetScene().Time().RealTime();
    const float p = std::fabs(pitch) < 0.01f ? 0.01f : std::fabs(pitch);
    playId_ = ++g_nextPlayId;
    startedAt_ = now;
    endsAt_ = now + static_cast<double>(clip->Length() / p);
    audio.StartVoice(*this, playId_);
}

void AudioSource::Stop() {
    if (playId_) GetScene().Audio().StopVoice(playId_);
    playId_ = 0;
}

bool AudioSource::IsPlaying() const {
    if (!playId_) return false;
    return GetScene().Time().RealTime() < endsAt_;
}

AudioSource::~AudioSource() {
    if (playId_ && HasObject()) GetScene().Audio().StopVoice(playId_);
}
