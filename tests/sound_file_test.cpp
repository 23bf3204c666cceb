// The sounds as the game reads them. Each stored Ogg Vorbis file must decode to what its lossless
// original measured when tools/make-sounds.sh made it: the same rate and length to the sample, the
// loudness (RMS) within 3 % and the rough pitch within 4 %. Vorbis moves the samples a little (at
// the stored quality the RMS by at most 1.3 %, the rough pitch of the voices by up to 3 %, which
// the codec's faint hiss lifts); a sound at the wrong rate or length, 1 dB off (11 %) or read from
// the wrong file does not pass.
#include <filesystem>
#include <set>
#include <string>

#include "engine/SoundFile.h"
#include "tests/TestSupport.h"
#include "tests/sound_measures.h"

namespace {

const std::string kSounds = std::string(GRAINLINE_SOURCE_DIR) + "/assets/sounds";

TEST(SoundFiles, EachStoredSoundDecodesAsItsLosslessOriginalMeasured) {
    const auto table = ReadSoundTable(std::string(GRAINLINE_SOURCE_DIR) + "/tests/golden/sounds.tsv");
    ASSERT_EQ(table.size(), 23u) << "the measures table is missing or short";
    std::set<std::string> stored;
    for (const auto& entry : std::filesystem::directory_iterator(kSounds)) {
        ASSERT_EQ(entry.path().extension(), ".ogg") << entry.path() << ": the game ships its sounds as Ogg Vorbis";
        stored.insert(entry.path().stem().string());
    }
    std::set<std::string> measured;
    for (const auto& [name, want] : table) {
        SCOPED_TRACE(name);
        measured.insert(name);
        std::string error;
        const AudioClipRef clip = LoadSoundFile(kSounds + "/" + name + ".ogg", &error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->name, name);
        const SoundMeasures got = Measure(clip->samples, clip->sampleRate);
        EXPECT_EQ(got.rate, want.rate);
        EXPECT_EQ(got.frames, want.frames);
        EXPECT_PRED3(Near, got.rms, want.rms, 0.03);
        EXPECT_PRED3(Near, got.frequency, want.frequency, 0.04);
        EXPECT_PRED3(Near, got.peak, want.peak, 0.10);
    }
    EXPECT_EQ(stored, measured) << "every stored sound has its measures, and every measured one is stored";
}

// A tiny PCM WAV: a 16-bit mono square wave of `frames` samples at 8 kHz.
std::string SmallWav(int frames) {
    auto le = [](std::uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    std::string data;
    for (int i = 0; i < frames; ++i) data += le(i % 8 < 4 ? 0x4000u : 0xC000u, 2);
    return "RIFF" + le(36 + static_cast<std::uint32_t>(data.size()), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(static_cast<std::uint32_t>(data.size()), 4) + data;
}

// Which reader a file goes to comes from its bytes; damaged files are refused or play what is there,
// and never read past their end (the sanitizers watch the decoder too).
TEST(SoundFiles, TheReaderGoesByTheBytesAndSurvivesDamagedFiles) {
    const std::string ogg = ReadBytes(kSounds + "/praise_07_fantastic.ogg");
    ASSERT_GT(ogg.size(), 8000u);
    const AudioClipRef whole = ParseSound(ogg, "fantastic", nullptr);
    ASSERT_NE(whole, nullptr);

    std::string error;
    const AudioClipRef wav = ParseSound(SmallWav(800), "tone", &error);
    ASSERT_NE(wav, nullptr) << error;
    EXPECT_EQ(wav->sampleRate, 8000);
    EXPECT_EQ(wav->samples.size(), 800u);
    EXPECT_NEAR(wav->samples[0], 0.5f, 1e-6f);

    // Cut after the codec's headers and some audio: the part that is there plays, shorter.
    const AudioClipRef cut = ParseSound(ogg.substr(0, ogg.size() * 3 / 4), "fantastic", &error);
    ASSERT_NE(cut, nullptr) << error;
    EXPECT_LT(cut->samples.size(), whole->samples.size());
    EXPECT_GT(cut->samples.size(), whole->samples.size() / 3);

    std::string flipped = ogg;
    for (std::size_t i = 28; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
    const struct {
        const char* what;
        std::string bytes;
        const char* error;  // null: may decode (a damaged stream plays what it can)
    } refused[] = {
        {"empty", "", "not an Ogg Vorbis or WAV file"},
        {"some other format", "fLaC\0\0\0\"", "not an Ogg Vorbis or WAV file"},
        {"only the first page's mark", "OggS", "not an Ogg Vorbis stream we can read"},
        {"the headers cut short", ogg.substr(0, 200), "not an Ogg Vorbis stream we can read"},
        {"bytes scrambled past the first page's start", flipped, nullptr},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        error.clear();
        const AudioClipRef clip = ParseSound(c.bytes, "broken", &error);
        if (c.error) {
            EXPECT_EQ(clip, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(error.rfind("broken: ", 0), 0u) << error;
        }
    }
}

}  // namespace
