// The game's sound cues. Long cues share one source, so a new one cuts the old one off; short
// effects each get a source of their own on a throwaway object, so they overlap freely.
#include "Scripts/Sounds.h"

#include <algorithm>

#include "platform/Preferences.h"

void Sounds::OnStart() {
    InitSoundAndVibrationSetting();
    GetScene().Audio().SetListenerVolume(static_cast<float>(Prefs().GetInt(soundToggleKey)));
    audioSrc = Object().GetComponent<AudioSource>();
    if (audioSrc) audioSrc->pitch = 1.0f;
}

void Sounds::InitSoundAndVibrationSetting() {
    if (!Prefs().HasKey(soundToggleKey)) Prefs().SetInt(soundToggleKey, 1);
    if (!Prefs().HasKey(vibrationToggleKey)) Prefs().SetInt(vibrationToggleKey, 1);
}

AudioSource* Sounds::SharedSource() {
    // A board that starts before us still gets its start cue.
    if (!audioSrc) audioSrc = Object().GetComponent<AudioSource>();
    return audioSrc;
}

void Sounds::PlayShared(const AudioClipRef& clip) {
    AudioSource* src = SharedSource();
    if (!src) return;
    src->pitch = 1.0f;
    src->clip = clip;
    src->Play();
}

void Sounds::PlayTemporary(const std::string& objectName, const AudioClipRef& clip, float pitch, float volume) {
    SceneObject& holder = GetScene().CreateObject(objectName);
    auto& src = holder.AddComponent<AudioSource>();
    src.clip = clip;
    src.pitch = pitch;
    src.volume = volume;
    src.Play();
    // The object outlives this call and ends itself once its clip has had time to finish.
    GetScene().Destroy(holder, clip ? clip->Length() : 0.0f);
}

void Sounds::PlayStartIntroSound() { PlayShared(startIntroSound); }
void Sounds::PlayGameOverSound() { PlayShared(gameOverSound); }
void Sounds::PlayReviveSound() { PlayShared(reviveSound); }
void Sounds::PlayUnlockedSound() { PlayShared(unlockedSound); }
void Sounds::PlayPopSound() { PlayShared(popSound); }

void Sounds::PlayMetallicTingSound() {
    AudioSource* src = SharedSource();
    if (!src) return;
    src->clip = metallicTingSound;  // the ting sets its clip before its pitch
    src->pitch = 3.0f;
    src->Play();
}

void Sounds::PlaySandThudSound() { PlayTemporary("SandThudSound", sandThud, 1.0f, 0.5f); }

float Sounds::SwooshPitch(int comboCount) {
    if (comboCount == 1) return 1.0f;
    if (comboCount <= 29) return 1.0f + 0.05f * static_cast<float>(comboCount);
    return 1.0f + 1.5f;
}

void Sounds::PlaySwooshSound(int comboCount) { PlayTemporary("SwooshSound", swoosh, SwooshPitch(comboCount), 0.2f); }

void Sounds::PlayBombExplosionSound() { PlayTemporary("BombExplosionSound", BombExplosionFX, 1.5f, 0.3f); }

void Sounds::PlayPraiseVoice(int praiseVoiceIndex) {
    // The caller draws from the praise words; a shorter voice list stays quiet rather than misread.
    if (praiseVoiceIndex < 0 || praiseVoiceIndex >= static_cast<int>(PraiseVoices.size())) return;
    PlayTemporary("PraiseVoice", PraiseVoices[static_cast<std::size_t>(praiseVoiceIndex)], 1.0f, 1.2f);
}

void Sounds::PlaySpendGemsSound() { PlayTemporary("SpendGemsSound", SpendGemsSound, 1.0f, 0.5f); }
void Sounds::PlayButtonClickSound() { PlayTemporary("ButtonClickSound", ButtonClickFX, 1.0f, 0.5f); }
void Sounds::PlayAdBreakSound() { PlayTemporary("AdBreakSound", AdBreakSound, 1.0f, 0.5f); }

std::vector<SceneReference> Sounds::SceneReferences() const {
    // One voice for each praise word of the score popup.
    const bool voices = PraiseVoices.size() == 10 && std::all_of(PraiseVoices.begin(), PraiseVoices.end(), [](const AudioClipRef& c) { return c != nullptr; });
    return {Ref("sandThud", sandThud),
            Ref("swoosh", swoosh),
            Ref("gameOverSound", gameOverSound),
            Ref("metallicTingSound", metallicTingSound),
            Ref("popSound", popSound),
            Ref("startIntroSound", startIntroSound),
            Ref("reviveSound", reviveSound),
            Ref("unlockedSound", unlockedSound),
            {"PraiseVoices", voices},
            Ref("BombExplosionFX", BombExplosionFX),
            Ref("ButtonClickFX", ButtonClickFX),
            Ref("SpendGemsSound", SpendGemsSound),
            Ref("AdBreakSound", AdBreakSound)};
}
