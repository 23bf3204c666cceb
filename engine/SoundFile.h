// Reads the game's sounds into mono clips: Ogg Vorbis (what the game ships, decoded by stb_vorbis)
// and WAV (PCM 8/16/24/32-bit or 32-bit float), any channel count. Which one a file is comes from
// its first bytes, not its name.
#pragma once

#include <map>
#include <string>

#include "engine/AudioSource.h"

class Logger;

// The clip, or nullptr with `error` set when the file is missing or not a sound we can read. The
// clip's name is the file's, without its folder and extension.
AudioClipRef LoadSoundFile(const std::string& path, std::string* error);
// The same from the file's bytes: Ogg Vorbis or WAV.
AudioClipRef ParseSound(const std::string& bytes, const std::string& name, std::string* error);
AudioClipRef ParseWav(const std::string& bytes, const std::string& name, std::string* error);
AudioClipRef ParseOggVorbis(const std::string& bytes, const std::string& name, std::string* error);

// A sound system's clips, each read once per path and kept for as long as the system lives (so a
// clip's address names that clip for good). A file that cannot be read is logged as "Sound not
// loaded: WHY" and read again when it is next asked for.
class SoundClips {
public:
    AudioClipRef Load(const std::string& path, Logger* log);

private:
    std::map<std::string, AudioClipRef> loaded_;
};
