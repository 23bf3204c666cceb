/*
 * Plays the engine's audio sources as SDL2_mixer channels. StartVoice has ChunkFor convert a clip
 * to the opened device's format at the wanted pitch and gain, starts the result on a free channel
 * and records the play id there, and the stop, level and state calls search for that id. Converted
 * audio stays cached until the destructor, because channels play straight out of those buffers. If
 * the constructor cannot open a device, open_ stays false and the playback calls do nothing.
 */
#include "backends/sdl/SdlMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/SoundFile.h"

namespace {
// Plays start with 24 channels and the count doubles when all are busy: 24, 48, then 64 as the
// cap.
constexpr int kFirstChannels = 24;
constexpr int kMostChannels = 64;
}  // namespace

SdlMixer::SdlMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        status_ = std::string("No audio device (") + SDL_GetError() + "): the game plays silent";
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        status_ = std::string("No audio device (") + Mix_GetError() + "): the game plays silent";
        // The destructor returns early when open_ is false, so the audio subsystem started above
        // has to be released here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Uint16 format = AUDIO_S16SYS;
    // Asks what was really opened, since every conversion must match the device's own rate, format
    // and channel count rather than the requested ones.
    Mix_QuerySpec(&deviceRate_, &format, &deviceChannels_);
    deviceFormat_ = format;
    // channels_ is indexed by mixer channel number, so its size has to follow what
    // Mix_AllocateChannels returns.
    channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(kFirstChannels)));
    open_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    status_ = "Audio: " + std::string(driver ? driver : "?") + " at " + std::to_string(deviceRate_) + " Hz";
}

SdlMixer::~SdlMixer() {
    if (!open_) return;
    // Order matters: halt first so that no channel still reads a chunk, then free the chunks while
    // the mixer is open, then close it. Freeing a chunk leaves its samples alone, as they belong
    // to Converted::bytes.
    Mix_HaltChannel(-1);
    for (auto& [key, c] : converted_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixer::SetLog(Logger* log) {
    log_ = log;
    if (log_ && !status_.empty()) {
        if (open_) log_->Info(status_);
        else log_->Warning(status_);
    }
}

int SdlMixer::LevelFor(float volume) const {
    const float v = std::clamp(volume, 0.0f, 1.0f) * std::clamp(listener_, 0.0f, 1.0f);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

void SdlMixer::SetListenerVolume(float volume) {
    listener_ = std::clamp(volume, 0.0f, 1.0f);
    if (!open_) return;
    // Each channel keeps its source's own volume, so the level is recomputed from that and
    // repeated listener changes do not accumulate.
    for (std::size_t ch = 0; ch < channels_.size(); ++ch)
        if (channels_[ch].playId) Mix_Volume(static_cast<int>(ch), LevelFor(channels_[ch].volume));
}

AudioClipRef SdlMixer::LoadClip(const std::string& path) {
    return clips_.Load(path, log_);
}

Mix_Chunk* SdlMixer::ChunkFor(const AudioClipRef& clip, float pitch, float gain) {
    // Rounding to hundredths lets nearly equal pitches share one conversion: 1.004 becomes 100.
    // The sign is dropped, and a pitch of 0 becomes 1, which keeps the division by pitch below
    // finite.
    const int pitchKey = std::max(1, static_cast<int>(std::lround(std::fabs(pitch) * 100.0f)));
    const int gainKey = static_cast<int>(std::lround(gain * 100.0f));
    const auto key = std::make_tuple(clip.get(), pitchKey, gainKey);
    auto it = converted_.find(key);
    if (it != converted_.end()) return it->second.chunk;

    Converted c;
    c.clip = clip;
    // Playing the samples as if recorded at rate × pitch is what resampling by pitch means.
    const int sourceRate = std::max(1, static_cast<int>(std::lround(static_cast<double>(clip->sampleRate) * pitchKey / 100.0)));
    // The stream takes mono floats and does resampling, format change and channel spreading in one
    // pass.
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 1, sourceRate, deviceFormat_,
                                                 static_cast<Uint8>(deviceChannels_), deviceRate_);
    if (stream) {
        std::vector<float> samples = clip->samples;
        const float g = static_cast<float>(gainKey) / 100.0f;
        if (g != 1.0f)
            for (float& s : samples) s = std::clamp(s * g, -1.0f, 1.0f);
        // The resampler holds back its last few milliseconds; silence behind the clip pushes them
        // out, and the result is cut to the clip's true length at this pitch.
        samples.resize(samples.size() + 4096, 0.0f);
        SDL_AudioStreamPut(stream, samples.data(), static_cast<int>(samples.size() * sizeof(float)));
        SDL_AudioStreamFlush(stream);
        c.bytes.resize(static_cast<std::size_t>(std::max(0, SDL_AudioStreamAvailable(stream))));
        const int got = c.bytes.empty() ? 0 : SDL_AudioStreamGet(stream, c.bytes.data(), static_cast<int>(c.bytes.size()));
        const std::size_t frameBytes = static_cast<std::size_t>((SDL_AUDIO_BITSIZE(deviceFormat_) / 8) * deviceChannels_);
        // Worked example: 44100 samples at 44100 Hz and pitch 2 last 0.5 s, which on a 44100 Hz
        // 16-bit stereo device is 22050 frames of 4 bytes, so 88200 bytes are kept.
        const double seconds = static_cast<double>(clip->samples.size()) / clip->sampleRate / (pitchKey / 100.0);
        const std::size_t want = static_cast<std::size_t>(std::llround(seconds * deviceRate_)) * frameBytes;
        c.bytes.resize(std::min(static_cast<std::size_t>(std::max(0, got)), want));
        SDL_FreeAudioStream(stream);
    }
    // Mix_QuickLoad_RAW points at the bytes without copying them, so the buffer must outlive the
    // chunk and must not be resized from here on.
    if (!c.bytes.empty()) c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
    Mix_Chunk* chunk = c.chunk;
    // A failed conversion is stored too, with a null chunk, so later calls for the same key return
    // null without trying again.
    converted_.emplace(key, std::move(c));  // the byte buffer moves, its storage does not
    return chunk;
}

int SdlMixer::ChannelOf(long long playId) const {
    for (std::size_t ch = 0; ch < channels_.size(); ++ch)
        if (channels_[ch].playId == playId) return static_cast<int>(ch);
    return -1;
}

void SdlMixer::Silence() {
    // Set even without a device and never cleared, so StartVoice refuses every later play.
    silenced_ = true;
    if (open_) Mix_HaltChannel(-1);
}

void SdlMixer::StartVoice(const AudioSource& source, long long playId) {
    if (!open_ || silenced_ || !source.clip || source.clip->samples.empty()) return;
    // Splits the volume in two: 1.5 becomes a gain of 1.5 in the samples and a channel volume of
    // 1, while 0.4 becomes gain 1 and channel volume 0.4.
    const float gain = source.volume > 1.0f ? source.volume : 1.0f;
    Mix_Chunk* chunk = ChunkFor(source.clip, source.pitch, gain);
    if (!chunk) return;
    int ch = Mix_PlayChannel(-1, chunk, 0);
    // Mix_PlayChannel returns -1 when no channel is free; the pool then grows and the play is
    // tried once more.
    if (ch < 0 && static_cast<int>(channels_.size()) < kMostChannels) {
        channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(std::min(kMostChannels, static_cast<int>(channels_.size()) * 2))));
        ch = Mix_PlayChannel(-1, chunk, 0);
    }
    if (ch < 0 || ch >= static_cast<int>(channels_.size())) return;
    // Overwrites the id left by the channel's previous, finished play, so that older id is no
    // longer found.
    channels_[static_cast<std::size_t>(ch)] = {playId, std::min(source.volume, 1.0f)};
    Mix_Volume(ch, LevelFor(channels_[static_cast<std::size_t>(ch)].volume));
}

void SdlMixer::StopVoice(long long playId) {
    const int ch = ChannelOf(playId);
    if (ch < 0) return;
    // Clearing the id makes the play unknown at once, and listener changes skip this channel until
    // it is reused.
    channels_[static_cast<std::size_t>(ch)].playId = 0;
    if (open_) Mix_HaltChannel(ch);
}

int SdlMixer::SoundingVoices() const {
    if (!open_) return 0;
    int n = 0;
    // A channel keeps its id after its sound ends, so the id alone does not prove that it is
    // sounding; the mixer is asked as well.
    for (std::size_t ch = 0; ch < channels_.size(); ++ch)
        if (channels_[ch].playId && Mix_Playing(static_cast<int>(ch))) ++n;
    return n;
}

bool SdlMixer::IsSounding(long long playId) const {
    const int ch = ChannelOf(playId);
    return open_ && ch >= 0 && Mix_Playing(ch);
}

int SdlMixer::VoiceLevel(long long playId) const {
    if (!IsSounding(playId)) return -1;
    // A volume of -1 makes Mix_Volume report the level without changing it.
    return Mix_Volume(ChannelOf(playId), -1);
}

double SdlMixer::PlayedSeconds(const AudioClipRef& clip, float pitch) {
    if (!open_ || !clip) return 0.0;
    // Uses the same cache as StartVoice, so this measures the very bytes that a play at gain 1
    // would use.
    Mix_Chunk* chunk = ChunkFor(clip, pitch, 1.0f);
    const int frameBytes = (SDL_AUDIO_BITSIZE(deviceFormat_) / 8) * deviceChannels_;
    if (!chunk || frameBytes <= 0) return 0.0;
    return static_cast<double>(chunk->alen) / frameBytes / deviceRate_;
}

std::vector<float> SdlMixer::PlayedSamples(const AudioClipRef& clip, float pitch, float gain) {
    std::vector<float> out;
    if (!open_ || !clip) return out;
    Mix_Chunk* chunk = ChunkFor(clip, pitch, gain);
    const int bytes = SDL_AUDIO_BITSIZE(deviceFormat_) / 8;
    if (!chunk || bytes <= 0 || deviceChannels_ <= 0) return out;
    const std::size_t frameBytes = static_cast<std::size_t>(bytes * deviceChannels_);
    const std::size_t frames = chunk->alen / frameBytes;
    out.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int ch = 0; ch < deviceChannels_; ++ch) {
            // Samples are interleaved: frame f starts at f * frameBytes and each channel's sample
            // follows the last. They are read with memcpy because abuf is a plain byte pointer.
            const Uint8* at = chunk->abuf + f * frameBytes + static_cast<std::size_t>(ch * bytes);
            float v = 0.0f;
            if (SDL_AUDIO_ISFLOAT(deviceFormat_) && bytes == 4) {
                std::memcpy(&v, at, sizeof v);
            } else if (bytes == 2) {
                Sint16 s;
                std::memcpy(&s, at, sizeof s);
                // Dividing by 32768 maps the 16-bit range to -1 up to just under 1; 16384 becomes
                // 0.5.
                v = static_cast<float>(s) / 32768.0f;
            } else if (bytes == 4) {
                Sint32 s;
                std::memcpy(&s, at, sizeof s);
                v = static_cast<float>(s) / 2147483648.0f;
            } else {
                v = SDL_AUDIO_ISSIGNED(deviceFormat_) ? static_cast<float>(static_cast<Sint8>(*at)) / 128.0f
                                                      : (static_cast<float>(*at) - 128.0f) / 128.0f;
            }
            sum += v;
        }
        // Averaging the channels folds the frame back to mono without exceeding the range of a
        // single channel.
        out[f] = sum / static_cast<float>(deviceChannels_);
    }
    return out;
}
