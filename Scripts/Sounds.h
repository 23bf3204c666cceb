// The game's sound cues: one shared source for the long cues, a temporary source for each short one.
#pragma once

#include <string>
#include <vector>

#include "Scripts/PrefKeys.h"
#include "engine/AudioSource.h"
#include "engine/SceneObject.h"

class Sounds : public BehaviourOf<Sounds> {
public:
    std::vector<SceneReference> SceneReferences() const override;
    void OnStart() override;

    void InitSoundAndVibrationSetting();
    void PlayStartIntroSound();
    void PlayGameOverSound();
    void PlayReviveSound();
    void PlayUnlockedSound();
    void PlayPopSound();
    void PlayMetallicTingSound();
    void PlaySandThudSound();
    void PlaySwooshSound(int comboCount);
    void PlayBombExplosionSound();
    void PlayPraiseVoice(int praiseVoiceIndex);
    void PlaySpendGemsSound();
    void PlayButtonClickSound();
    void PlayAdBreakSound();

    // The swoosh's pitch for a combo count: 1 at combo 1, then 1 + 0.05 per combo, 2.5 from combo 30 on.
    static float SwooshPitch(int comboCount);

    // Clips, set by the scene.
    AudioClipRef sandThud;
    AudioClipRef swoosh;
    AudioClipRef gameOverSound;
    AudioClipRef metallicTingSound;
    AudioClipRef popSound;
    AudioClipRef startIntroSound;
    AudioClipRef reviveSound;
    AudioClipRef unlockedSound;
    std::vector<AudioClipRef> PraiseVoices;
    AudioClipRef BombExplosionFX;
    AudioClipRef ButtonClickFX;
    AudioClipRef SpendGemsSound;
    AudioClipRef AdBreakSound;

private:
    AudioSource* SharedSource();
    // Sets pitch 1, the clip, and plays it on the shared source, cutting off what it played.
    void PlayShared(const AudioClipRef& clip);
    // A new object named `objectName` with its own source, destroyed after the clip's length.
    void PlayTemporary(const std::string& objectName, const AudioClipRef& clip, float pitch, float volume);

    AudioSource* audioSrc = nullptr;
    std::string soundToggleKey = prefkeys::kSoundToggle;
    std::string vibrationToggleKey = prefkeys::kVibrationToggle;
};
