// Reads WAV files (PCM 8/16/24/32-bit or 32-bit float, any channel count) into mono clips.
#pragma once

#include <string>

#include "platform/Audio.h"

// The clip, or nullptr with `error` set when the file is missing or not a WAV we can read.
AudioClipRef LoadWavFile(const std::string& path, std::string* error);
AudioClipRef ParseWav(const std::string& bytes, const std::string& name, std::string* error);
