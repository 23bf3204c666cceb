// The game's sound cues: one shared source for the long cues, a temporary source for each short one.
#pragma once

#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Engine.h"

class Sounds : public BehaviourOf<Sounds> {
public:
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
    AudioSource* audioSrc = nullptr;
    std::string soundToggleKey = "SoundToggle";
    std::string vibrationToggleKey = "VibrationToggle";
};
