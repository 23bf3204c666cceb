// The sound cues against the real mixer (SDL's dummy audio driver), and the cue rules themselves.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "Scripts/Sounds.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/sdl/SdlMixer.h"
#include "platform/Preferences.h"
#include "tests/TestSupport.h"
#include "tests/sound_measures.h"

namespace {

// Null covers both cases, no object of that name and an object without an AudioSource, so callers
// need a single check. A cue's temporary object is found by name too, so it has to be looked up
// while the cue still lasts.
AudioSource* SourceOn(Scene& scene, const std::string& name) {
    SceneObject* o = scene.Find(name);
    return o ? o->GetComponent<AudioSource>() : nullptr;
}

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        mixer = std::make_unique<SdlMixer>();
        ASSERT_TRUE(mixer->HasDevice()) << "the dummy audio driver did not open";
        SessionConfig config;
        config.dataDir = dir.Path();
        config.audio = mixer.get();
        std::string error;
        session.reset();  // a folder has one running game: the last one lets it go first
        session = GameSession::Create(config, &error);
        ASSERT_TRUE(session) << error;
        mixer->SetLog(&session->GetEngine().Logs());
        session->LoadScene();
        // Straight into play, as Play does once the tutorial has been seen.
        session->GetEngine().Find("MainMenuCanvas")->SetActive(false);
        session->GetEngine().Find("GameplayEssentials")->SetActive(true);
        session->RunFrames(2);
        sounds = FindComponent<Sounds>(session->GetEngine(), "soundsObject");
        ASSERT_NE(sounds, nullptr);
        shared = SourceOn(session->GetEngine(), "soundsObject");
        ASSERT_NE(shared, nullptr);
        ASSERT_TRUE(sounds->gameOverSound && sounds->reviveSound && sounds->sandThud && sounds->BombExplosionFX)
            << "the sound assets were not found";
    }
    void TearDown() override {
        session.reset();  // the scene's sources let go of the mixer first
        mixer.reset();
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlasts the session
    // that uses it.
    TempDir dir;
    std::unique_ptr<SdlMixer> mixer;
    std::unique_ptr<GameSession> session;
    // Both pointers borrow from the session's scene and dangle once TearDown resets it.
    Sounds* sounds = nullptr;
    AudioSource* shared = nullptr;
};

TEST_F(SdlAudio, ASecondSharedCueReplacesTheFirst) {
    sounds->PlayGameOverSound();
    // A play id names one playing of a clip, not the source. It must be read before the next cue,
    // because the source then reports the newer id.
    const long long first = shared->PlayId();
    EXPECT_TRUE(mixer->IsSounding(first));
    sounds->PlayReviveSound();
    const long long second = shared->PlayId();
    EXPECT_NE(first, second);
    EXPECT_FALSE(mixer->IsSounding(first));
    EXPECT_TRUE(mixer->IsSounding(second));
    EXPECT_EQ(shared->clip, sounds->reviveSound);
}

TEST_F(SdlAudio, TemporaryCuesOverlapAndEndWithTheirClip) {
    sounds->PlayBombExplosionSound();
    sounds->PlaySandThudSound();
    AudioSource* bomb = SourceOn(session->GetEngine(), "BombExplosionSound");
    AudioSource* thud = SourceOn(session->GetEngine(), "SandThudSound");
    ASSERT_TRUE(bomb && thud);
    // Each temporary cue has its own source, so starting the thud does not cut off the bomb,
    // unlike two cues on the shared source.
    EXPECT_TRUE(mixer->IsSounding(bomb->PlayId()));
    EXPECT_TRUE(mixer->IsSounding(thud->PlayId()));
    EXPECT_FLOAT_EQ(bomb->pitch, 1.5f);
    EXPECT_FLOAT_EQ(thud->volume, 0.5f);
    EXPECT_EQ(mixer->VoiceLevel(thud->PlayId()), 64);  // half of full scale
    // Each object goes once its clip's length has passed, the longer one last.
    const int thudFrames = static_cast<int>(sounds->sandThud->Length() * 30.0f) + 2;
    // Length is in seconds and 30 turns it into frames. The cast drops the fraction and the 2
    // spare frames make up for it: 0.55 s gives 16.5, cut to 16, so 18 frames are run.
    session->RunFrames(thudFrames);
    EXPECT_EQ(session->GetEngine().Find("SandThudSound"), nullptr);
    // This holds only while the bomb clip outlasts the thud by more than the spare frames, so
    // swapping either asset can break it.
    EXPECT_NE(session->GetEngine().Find("BombExplosionSound"), nullptr);
    // The count starts afresh here although the bomb has already been running through the thud's
    // frames, so this is a generous upper limit and not an exact lifetime.
    session->RunFrames(static_cast<int>(sounds->BombExplosionFX->Length() * 30.0f) + 2);
    EXPECT_EQ(session->GetEngine().Find("BombExplosionSound"), nullptr);
}

TEST_F(SdlAudio, ListenerVolumeZeroSilencesEverythingButKeepsLifetimes) {
    sounds->PlayGameOverSound();
    const long long playing = shared->PlayId();
    // The listener volume has to reach voices that are already sounding, not just those started
    // afterwards, which is why the cue is started first.
    session->GetEngine().Audio().SetListenerVolume(0.0f);
    EXPECT_EQ(mixer->VoiceLevel(playing), 0) << "a cue already playing kept its level";

    sounds->PlaySandThudSound();
    sounds->PlayPraiseVoice(2);
    AudioSource* thud = SourceOn(session->GetEngine(), "SandThudSound");
    AudioSource* praise = SourceOn(session->GetEngine(), "PraiseVoice");
    ASSERT_TRUE(thud && praise);
    // The source keeps a volume above 1 as it was set. Muting changes the level of the voice and
    // leaves the source's own volume alone.
    EXPECT_FLOAT_EQ(praise->volume, 1.2f);
    EXPECT_EQ(mixer->VoiceLevel(thud->PlayId()), 0);
    EXPECT_EQ(mixer->VoiceLevel(praise->PlayId()), 0);
    // Silent is not the same as stopped: the voice runs on at level 0, so the source still counts
    // as playing.
    EXPECT_TRUE(thud->IsPlaying());

    // One run serves both objects: it is measured by the praise clip, so the thud must be no
    // longer than that clip for both checks to hold.
    session->RunFrames(static_cast<int>(sounds->PraiseVoices[2]->Length() * 30.0f) + 2);
    EXPECT_EQ(session->GetEngine().Find("SandThudSound"), nullptr);
    EXPECT_EQ(session->GetEngine().Find("PraiseVoice"), nullptr);

    session->GetEngine().Audio().SetListenerVolume(1.0f);
    sounds->PlaySandThudSound();
    // A thud started after the volume returns is back at 0.5 of full scale, so the mute leaves
    // nothing behind.
    EXPECT_EQ(mixer->VoiceLevel(SourceOn(session->GetEngine(), "SandThudSound")->PlayId()), 64);
}

TEST_F(SdlAudio, PitchIsPlayedByResampling) {
    // An octave up lasts half as long on the device, and the swoosh at combo 30 (pitch 2.5) 40 %.
    const double normal = mixer->PlayedSeconds(sounds->swoosh, 1.0f);
    // At pitch 1 the playing time must match the clip's own length within 10 ms. The two checks
    // below then divide this measured time, so they test the pitch alone.
    EXPECT_NEAR(normal, sounds->swoosh->Length(), 0.01);
    EXPECT_NEAR(mixer->PlayedSeconds(sounds->swoosh, 2.0f), normal / 2.0, 0.01);
    EXPECT_NEAR(mixer->PlayedSeconds(sounds->swoosh, 2.5f), normal / 2.5, 0.01);

    sounds->PlayMetallicTingSound();
    // The ting sets its pitch on the shared source itself, so the next shared cue has to set it
    // back or it would play three times too fast.
    EXPECT_FLOAT_EQ(shared->pitch, 3.0f);
    EXPECT_TRUE(mixer->IsSounding(shared->PlayId()));
    sounds->PlayGameOverSound();
    EXPECT_FLOAT_EQ(shared->pitch, 1.0f);  // the ting's pitch does not carry over
}

// What each cue hands the device, measured: its own sound (by name and length), resampled by the
// cue's pitch (the played length is the clip's over the pitch, within 0.5 %, and its rough pitch
// the clip's times the pitch, within 3 %: the voices' hiss near the top of their band reads up to
// 2.6 % higher once resampled) at the cue's volume (the played RMS, with the channel's level, is
// the clip's times the volume, within 3 %). The next combo's swoosh (4.5 % higher) or a volume
// 1 dB off (11 %) does not pass.
TEST_F(SdlAudio, EveryCueReachesTheDeviceAtItsPitchAndVolume) {
    Scene& scene = session->GetEngine();
    const auto table = ReadSoundTable(std::string(GRAINLINE_SOURCE_DIR) + "/tests/golden/sounds.tsv");
    const struct {
        const char* what;
        std::function<void(Sounds&)> play;
        std::function<AudioClipRef(const Sounds&)> clip;
        const char* object;
        const char* file;  // the sound's, in tests/golden/sounds.tsv
    } cases[] = {
        {"start intro", [](Sounds& s) { s.PlayStartIntroSound(); }, [](const Sounds& s) { return s.startIntroSound; }, "soundsObject", "start_intro"},
        {"sand thud", [](Sounds& s) { s.PlaySandThudSound(); }, [](const Sounds& s) { return s.sandThud; }, "SandThudSound", "sand_thud"},
        {"swoosh at combo 2", [](Sounds& s) { s.PlaySwooshSound(2); }, [](const Sounds& s) { return s.swoosh; }, "SwooshSound", "swoosh"},
        {"swoosh at combo 30", [](Sounds& s) { s.PlaySwooshSound(30); }, [](const Sounds& s) { return s.swoosh; }, "SwooshSound", "swoosh"},
        {"bomb explosion", [](Sounds& s) { s.PlayBombExplosionSound(); }, [](const Sounds& s) { return s.BombExplosionFX; }, "BombExplosionSound", "bomb_explosion"},
        {"game over", [](Sounds& s) { s.PlayGameOverSound(); }, [](const Sounds& s) { return s.gameOverSound; }, "soundsObject", "game_over"},
        {"revive", [](Sounds& s) { s.PlayReviveSound(); }, [](const Sounds& s) { return s.reviveSound; }, "soundsObject", "revive"},
        {"praise voice 0", [](Sounds& s) { s.PlayPraiseVoice(0); }, [](const Sounds& s) { return s.PraiseVoices[0]; }, "PraiseVoice", "praise_00_wow"},
        {"praise voice 9", [](Sounds& s) { s.PlayPraiseVoice(9); }, [](const Sounds& s) { return s.PraiseVoices[9]; }, "PraiseVoice", "praise_09_well_done"},
        {"unlocked", [](Sounds& s) { s.PlayUnlockedSound(); }, [](const Sounds& s) { return s.unlockedSound; }, "soundsObject", "unlocked"},
        {"spend gems", [](Sounds& s) { s.PlaySpendGemsSound(); }, [](const Sounds& s) { return s.SpendGemsSound; }, "SpendGemsSound", "spend_gems"},
        {"metallic ting", [](Sounds& s) { s.PlayMetallicTingSound(); }, [](const Sounds& s) { return s.metallicTingSound; }, "soundsObject", "metallic_ting"},
        {"button click", [](Sounds& s) { s.PlayButtonClickSound(); }, [](const Sounds& s) { return s.ButtonClickFX; }, "ButtonClickSound", "button_click"},
        {"ad break", [](Sounds& s) { s.PlayAdBreakSound(); }, [](const Sounds& s) { return s.AdBreakSound; }, "AdBreakSound", "ad_break"},
        {"pop", [](Sounds& s) { s.PlayPopSound(); }, [](const Sounds& s) { return s.popSound; }, "soundsObject", "pop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.play(*sounds);
        AudioSource* source = SourceOn(scene, c.object);
        ASSERT_NE(source, nullptr);
        const AudioClipRef clip = c.clip(*sounds);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(source->clip, clip);
        ASSERT_EQ(clip->name, c.file);
        ASSERT_TRUE(table.count(c.file));
        EXPECT_EQ(clip->samples.size(), table.at(c.file).frames);
        ASSERT_TRUE(mixer->IsSounding(source->PlayId()));
        const SoundMeasures own = Measure(clip->samples, clip->sampleRate);
        const std::vector<float> played = mixer->PlayedSamples(clip, source->pitch, std::max(source->volume, 1.0f));
        const SoundMeasures heard = Measure(played, mixer->DeviceRate());
        const double level = mixer->VoiceLevel(source->PlayId()) / 128.0;
        const double frames = static_cast<double>(own.frames) * mixer->DeviceRate() / own.rate / source->pitch;
        EXPECT_PRED3(Near, static_cast<double>(heard.frames), frames, 0.005);
        EXPECT_PRED3(Near, heard.tone, own.tone * source->pitch, 0.03);
        EXPECT_PRED3(Near, heard.rms * level, own.rms * source->volume, 0.03);
        // The next cue finds its own object: this one goes now.
        source->Stop();
        if (std::string(c.object) != "soundsObject") {
            scene.Destroy(source->Object());
            session->RunFrames(1);
        }
    }
    // The measure tells one combo's swoosh from the next.
    const SoundMeasures own = Measure(sounds->swoosh->samples, sounds->swoosh->sampleRate);
    const SoundMeasures combo3 = Measure(mixer->PlayedSamples(sounds->swoosh, Sounds::SwooshPitch(3), 1.0f), mixer->DeviceRate());
    EXPECT_FALSE(Near(combo3.tone, own.tone * Sounds::SwooshPitch(2), 0.03)) << combo3.tone << " Hz";
}

// The cue rules on the recorded audio of the headless build.
TEST(SoundCues, SwooshPitchFollowsTheCombo) {
    TempDir dir;
    auto session = StartSession(dir.Path());
    session->RunFrames(1);
    auto* sounds = FindComponent<Sounds>(session->GetEngine(), "soundsObject");
    ASSERT_NE(sounds, nullptr);
    // From combo 2 the pitch is 1 + 0.05 x combo, capped at 2.5: combo 10 gives 1.5, 29 gives
    // 2.45, and 30 reaches the cap, where 50 stays. Combo 1 is the exception, at 1.0 and not 1.05.
    const struct {
        int combo;
        float pitch;
    } cases[] = {{1, 1.0f}, {2, 1.10f}, {10, 1.5f}, {29, 2.45f}, {30, 2.5f}, {50, 2.5f}};
    for (const auto& c : cases) {
        // Emptying the record first makes entry 0 the cue of this pass and lets the size check
        // catch a cue played twice.
        session->Recorded()->ClearCues();
        sounds->PlaySwooshSound(c.combo);
        ASSERT_EQ(session->Recorded()->Cues().size(), 1u);
        const auto& cue = session->Recorded()->Cues()[0];
        EXPECT_EQ(cue.object, "SwooshSound");
        EXPECT_NEAR(cue.pitch, c.pitch, 1e-5f) << "combo " << c.combo;
        EXPECT_FLOAT_EQ(cue.volume, 0.2f);
    }
}

TEST(SoundCues, EachCuePlaysItsClipOnItsSourceAtItsPitchAndVolume) {
    TempDir dir;
    auto session = StartSession(dir.Path());
    session->RunFrames(1);
    Scene& scene = session->GetEngine();
    auto* sounds = FindComponent<Sounds>(scene, "soundsObject");
    auto* shared = FindComponent<AudioSource>(scene, "soundsObject");
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(shared, nullptr);
    // Read before any cue plays, so a shared cue that altered the source's volume would fail the
    // comparison in the loop.
    const float sceneVolume = shared->volume;
    struct Case {
        const char* what;
        std::function<void(Sounds&)> play;
        // A pointer to member lets the table name a clip without a Sounds object; it is resolved
        // against the scene's own in the loop.
        AudioClipRef Sounds::*clip;  // null: a praise voice
        const char* object;          // "soundsObject": the shared source
        float pitch, volume;         // a volume below 0: the shared source's own
    };
    const Case cases[] = {
        {"start intro", [](Sounds& s) { s.PlayStartIntroSound(); }, &Sounds::startIntroSound, "soundsObject", 1.0f, -1},
        {"sand thud", [](Sounds& s) { s.PlaySandThudSound(); }, &Sounds::sandThud, "SandThudSound", 1.0f, 0.5f},
        {"swoosh", [](Sounds& s) { s.PlaySwooshSound(2); }, &Sounds::swoosh, "SwooshSound", 1.10f, 0.2f},
        {"bomb explosion", [](Sounds& s) { s.PlayBombExplosionSound(); }, &Sounds::BombExplosionFX, "BombExplosionSound", 1.5f, 0.3f},
        {"game over", [](Sounds& s) { s.PlayGameOverSound(); }, &Sounds::gameOverSound, "soundsObject", 1.0f, -1},
        {"revive", [](Sounds& s) { s.PlayReviveSound(); }, &Sounds::reviveSound, "soundsObject", 1.0f, -1},
        {"praise voice 7", [](Sounds& s) { s.PlayPraiseVoice(7); }, nullptr, "PraiseVoice", 1.0f, 1.2f},
        {"unlocked", [](Sounds& s) { s.PlayUnlockedSound(); }, &Sounds::unlockedSound, "soundsObject", 1.0f, -1},
        {"spend gems", [](Sounds& s) { s.PlaySpendGemsSound(); }, &Sounds::SpendGemsSound, "SpendGemsSound", 1.0f, 0.5f},
        {"metallic ting", [](Sounds& s) { s.PlayMetallicTingSound(); }, &Sounds::metallicTingSound, "soundsObject", 3.0f, -1},
        {"button click", [](Sounds& s) { s.PlayButtonClickSound(); }, &Sounds::ButtonClickFX, "ButtonClickSound", 1.0f, 0.5f},
        {"ad break", [](Sounds& s) { s.PlayAdBreakSound(); }, &Sounds::AdBreakSound, "AdBreakSound", 1.0f, 0.5f},
        {"pop", [](Sounds& s) { s.PlayPopSound(); }, &Sounds::popSound, "soundsObject", 1.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session->Recorded()->ClearCues();
        c.play(*sounds);
        ASSERT_EQ(session->Recorded()->Cues().size(), 1u);
        const auto& cue = session->Recorded()->Cues()[0];
        // Praise voices sit in an indexed collection that no such member pointer can reach into,
        // so index 7 is written here and must match the number in the table's praise row.
        const AudioClipRef& clip = c.clip ? sounds->*c.clip : sounds->PraiseVoices[7];
        ASSERT_NE(clip, nullptr) << "the scene gives every cue its clip";
        EXPECT_EQ(cue.clip, clip->name);
        EXPECT_EQ(cue.object, c.object);
        EXPECT_NEAR(cue.pitch, c.pitch, 1e-5f);
        EXPECT_FLOAT_EQ(cue.volume, c.volume < 0 ? sceneVolume : c.volume);
        if (std::string(c.object) != "soundsObject") {
            // A cue of its own lasts as long as its clip, then its object goes.
            const int frames = static_cast<int>(clip->Length() * 30.0f);
            // Stops just short of the clip's end: 16 frames run as 15, and a clip of one frame or
            // less runs none. The bomb explosion, at pitch 1.5, must also last this long, so an
            // object's life follows the clip's unpitched length.
            session->RunFrames(frames > 1 ? frames - 1 : 0);
            EXPECT_NE(scene.Find(c.object), nullptr);
            // Brings a 16-frame clip to 18 frames, the same two spare frames as elsewhere, and
            // clears the object away before the next case.
            session->RunFrames(3);
            EXPECT_EQ(scene.Find(c.object), nullptr);
        }
    }

    // The shared source plays one cue at a time: the ting's successor starts at pitch 1 and is the
    // only one left sounding; cues of their own overlap.
    session->Recorded()->ClearCues();
    sounds->PlayMetallicTingSound();
    sounds->PlayGameOverSound();
    sounds->PlaySandThudSound();
    sounds->PlayButtonClickSound();
    const auto& cues = session->Recorded()->Cues();
    ASSERT_EQ(cues.size(), 4u);
    // No frames run between these four cues, so a stopped mark can come only from being replaced,
    // not from a clip reaching its end.
    EXPECT_TRUE(cues[0].stopped);
    EXPECT_FALSE(cues[1].stopped);
    EXPECT_FLOAT_EQ(cues[1].pitch, 1.0f);
    EXPECT_FALSE(cues[2].stopped);
    EXPECT_FALSE(cues[3].stopped);
}

TEST(SoundCues, FreshInstallWritesBothSwitchesOn) {
    TempDir dir;
    auto session = StartSession(dir.Path());
    session->RunFrames(1);
    // The fallback of -1 is neither on nor off, so reading 1 proves the key was really written.
    EXPECT_EQ(session->GetEngine().Prefs().GetInt("SoundToggle", -1), 1);
    EXPECT_EQ(session->GetEngine().Prefs().GetInt("VibrationToggle", -1), 1);
    EXPECT_FLOAT_EQ(session->GetEngine().Audio().ListenerVolume(), 1.0f);
}

TEST(SoundCues, SoundOffStillRunsTheCuesSilently) {
    TempDir dir;
    {
        // The switch is stored by one session and read by the next from the same folder. The inner
        // scope ends the first before the second starts.
        auto first = StartSession(dir.Path());
        first->GetEngine().Prefs().SetInt("SoundToggle", 0);
        first->Quit();
    }
    auto session = StartSession(dir.Path());
    session->RunFrames(1);
    EXPECT_FLOAT_EQ(session->GetEngine().Audio().ListenerVolume(), 0.0f);
    auto* sounds = FindComponent<Sounds>(session->GetEngine(), "soundsObject");
    sounds->PlayButtonClickSound();
    // The cue still makes its object with the sound off, and the object goes after the clip's
    // length as usual.
    EXPECT_NE(session->GetEngine().Find("ButtonClickSound"), nullptr);
    session->RunFrames(static_cast<int>(sounds->ButtonClickFX->Length() * 30.0f) + 2);
    EXPECT_EQ(session->GetEngine().Find("ButtonClickSound"), nullptr);
}

// A clip is read once per path and the same clip comes back after; a file that cannot be read is
// logged and read again when it is asked for next, so a sound put in place later is found.
TEST_F(SdlAudio, ClipsAreReadOncePerPathAndAMissingOneIsAskedForAgain) {
    TestLog log;
    mixer->SetLog(&log);
    const std::string path = dir / "late.ogg";
    EXPECT_EQ(mixer->LoadClip(path), nullptr);
    ASSERT_EQ(log.Lines(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(log.Lines(LogLevel::Warning)[0], "Sound not loaded: " + path + ": cannot be opened");

    WriteBytes(path, ReadBytes(std::string(GRAINLINE_SOURCE_DIR) + "/assets/sounds/button_click.ogg"));
    const AudioClipRef clip = mixer->LoadClip(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->samples.empty());
    std::filesystem::remove(path);
    EXPECT_EQ(mixer->LoadClip(path), clip);
    EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 1u);
}

}  // namespace
