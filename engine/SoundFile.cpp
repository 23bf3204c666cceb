/*
 * Turns the bytes of a sound file into a clip of mono float samples, and caches clips by path.
 * SoundClips::Load looks in its map first; on a miss, LoadSoundFile reads the whole file into a
 * string and ParseSound picks a parser from the first four bytes. Both parsers average the
 * channels of each frame into one sample. A failure travels back as nullptr plus a message in the
 * optional `error`, which Load logs.
 */
#include "engine/SoundFile.h"

#include <cstdint>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/SceneObject.h"

// Only the declarations: the decoder itself is compiled once, in engine/StbVorbis.cpp.
#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

namespace {
// Little-endian, whatever the host's byte order. The casts to unsigned char stop bytes of 0x80 and
// above from sign-extending into the higher bits. There is no bounds check: the caller guarantees
// that at + 3 is inside the string.
std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
}  // namespace

AudioClipRef ParseWav(const std::string& b, const std::string& name, std::string* error) {
    auto fail = [&](const char* why) -> AudioClipRef {
        if (error) *error = name + ": " + why;
        return nullptr;
    };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return fail("not a WAV file");
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::size_t dataAt = 0, dataSize = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::size_t size = U32(b, at + 4);
        const std::size_t body = at + 8;
        // The loop condition guarantees body <= b.size(), so this subtraction cannot wrap, and
        // body + size is not formed before the size is known to fit.
        if (size > b.size() - body) {
            if (id != "data") break;
            dataAt = body;
            dataSize = b.size() - body;  // a truncated data chunk: play what is there
            break;
        }
        // The size test keeps the reads up to body + 15 inside the chunk; the extensible tag at
        // body + 24 needs 26 bytes for the same reason.
        if (id == "fmt " && size >= 16) {
            format = U16(b, body);
            channels = U16(b, body + 2);
            rate = U32(b, body + 4);
            bits = U16(b, body + 14);
            if (format == 0xFFFE && size >= 26) format = U16(b, body + 24);  // extensible: the sub-format's tag
        } else if (id == "data") {
            dataAt = body;
            dataSize = size;
        }
        // Chunks are padded to an even length that the size field leaves out: a 5-byte chunk with
        // its body at 20 puts the next header at 26.
        at = body + size + (size & 1);
    }
    if (!channels || !rate || !dataAt) return fail("missing format or data");
    const bool isFloat = format == 3 && bits == 32;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !isFloat) return fail("unsupported sample format");
    const std::size_t bytesPerSample = bits / 8u;
    // Rounds down, so a partial last frame is dropped: 10 bytes of 16-bit stereo give 2 frames of
    // 4 bytes. The checks above keep the divisor from being zero.
    const std::size_t frames = dataSize / (bytesPerSample * channels);
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = static_cast<int>(rate);
    clip->samples.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (std::size_t ch = 0; ch < channels; ++ch) {
            const std::size_t at = dataAt + (f * channels + ch) * bytesPerSample;
            float v = 0.0f;
            if (isFloat) {
                std::uint32_t raw = U32(b, at);
                std::memcpy(&v, &raw, sizeof v);
            } else if (bits == 8) {
                // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1, 128 becomes 0
                // and 255 about 0.992. The wider integer formats are signed.
                v = (static_cast<float>(static_cast<unsigned char>(b[at])) - 128.0f) / 128.0f;
            } else if (bits == 16) {
                v = static_cast<float>(static_cast<std::int16_t>(U16(b, at))) / 32768.0f;
            } else if (bits == 24) {
                const std::uint32_t raw = static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16;
                // Moves the 24-bit sign bit to bit 31, then shifts back to copy it down: 0xFFFFFF
                // becomes 0xFFFFFF00, which is -256, then -1.
                const std::int32_t s = static_cast<std::int32_t>(raw << 8) >> 8;
                v = static_cast<float>(s) / 8388608.0f;
            } else {
                v = static_cast<float>(static_cast<std::int32_t>(U32(b, at))) / 2147483648.0f;
            }
            sum += v;
        }
        clip->samples[f] = sum / static_cast<float>(channels);
    }
    return clip;
}

AudioClipRef ParseOggVorbis(const std::string& b, const std::string& name, std::string* error) {
    auto fail = [&](const std::string& why) -> AudioClipRef {
        if (error) *error = name + ": " + why;
        return nullptr;
    };
    if (b.size() < 4 || b.compare(0, 4, "OggS") != 0) return fail("not an Ogg file");
    if (b.size() > static_cast<std::size_t>(INT_MAX)) return fail("too large");
    int code = 0;
    // The decoder reads straight from b's buffer, so b must stay unchanged until stb_vorbis_close.
    // Each exit after a successful open has to close v.
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(b.data()), static_cast<int>(b.size()), &code, nullptr);
    if (!v) return fail("not an Ogg Vorbis stream we can read (decoder error " + std::to_string(code) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels < 1 || info.sample_rate < 1) {
        stb_vorbis_close(v);
        return fail("missing format");
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = static_cast<int>(info.sample_rate);
    const std::size_t channels = static_cast<std::size_t>(info.channels);
    // The stream's length is known from its last page; the samples are read in blocks all the same,
    // so a stream cut short plays what is there.
    const unsigned int expected = stb_vorbis_stream_length_in_samples(v);
    // The length comes from the file, so it is only a hint: a huge value reserves nothing, and
    // push_back grows the vector as needed.
    if (expected > 0 && expected < (1u << 26)) clip->samples.reserve(expected);
    std::vector<float> block(4096 * channels);
    for (;;) {
        // Takes the block's capacity in floats but returns frames per channel: for stereo, 8192
        // floats hold at most 4096 frames. Zero means the stream has ended.
        const int frames = stb_vorbis_get_samples_float_interleaved(v, info.channels, block.data(), static_cast<int>(block.size()));
        if (frames <= 0) break;
        for (std::size_t f = 0; f < static_cast<std::size_t>(frames); ++f) {
            float sum = 0.0f;
            for (std::size_t ch = 0; ch < channels; ++ch) sum += block[f * channels + ch];
            clip->samples.push_back(sum / static_cast<float>(channels));
        }
    }
    stb_vorbis_close(v);
    if (clip->samples.empty()) return fail("no samples");
    return clip;
}

AudioClipRef ParseSound(const std::string& b, const std::string& name, std::string* error) {
    if (b.size() >= 4 && b.compare(0, 4, "OggS") == 0) return ParseOggVorbis(b, name, error);
    if (b.size() >= 4 && b.compare(0, 4, "RIFF") == 0) return ParseWav(b, name, error);
    if (error) *error = name + ": not an Ogg Vorbis or WAV file";
    return nullptr;
}

AudioClipRef LoadSoundFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be opened";
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string name = path;
    // The folder goes first, so that a dot in a folder name cannot cut the name short: "v1.2/hit"
    // gives "hit". Only the last extension is removed, so "door.open.ogg" gives "door.open".
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
    return ParseSound(ss.str(), name, error);
}

AudioClipRef SoundClips::Load(const std::string& path, Logger* log) {
    // The key is the path exactly as passed, so two spellings of one file make two separate clips.
    auto it = loaded_.find(path);
    if (it != loaded_.end()) return it->second;
    std::string error;
    AudioClipRef clip = LoadSoundFile(path, &error);
    if (!clip) {
        if (log) log->Warning("Sound not loaded: " + error);
        return nullptr;
    }
    // Reached only on success, so the map never holds a null clip and a hit can be returned
    // unchecked.
    loaded_[path] = clip;
    return clip;
}
