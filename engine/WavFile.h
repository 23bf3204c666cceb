// Reads WAV files (PCM 8/16/24/32-bit or 32-bit float, any channel count) into mono clips.
#pragma once

#include <map>
#include <string>

#include "platform/Audio.h"

class Logger;

// The clip, or nullptr with `error` set when the file is missing or not a WAV we can read.
AudioClipRef LoadWavFile(const std::string& path, std::string* error);
AudioClipRef ParseWav(const std::string& bytes, const std::string& name, std::string* error);

// A sound system's clips, each read once per path and kept for as long as the system lives (so a
// clip's address names that clip for good). A file that cannot be read is logged as "Sound not
// loaded: WHY" and read again when it is next asked for.
class WavClips {
public:
    AudioClipRef Load(const std::string& path, Logger* log);

private:
    std::map<std::string, AudioClipRef> loaded_;
};
