#include "Scripts/Sounds.h"

// The cues are filled in with the audio work; until then they are silent.
void Sounds::OnStart() { audioSrc = Object().GetComponent<AudioSource>(); }
void Sounds::InitSoundAndVibrationSetting() {}
void Sounds::PlayStartIntroSound() {}
void Sounds::PlayGameOverSound() {}
void Sounds::PlayReviveSound() {}
void Sounds::PlayUnlockedSound() {}
void Sounds::PlayPopSound() {}
void Sounds::PlayMetallicTingSound() {}
void Sounds::PlaySandThudSound() {}
void Sounds::PlaySwooshSound(int) {}
void Sounds::PlayBombExplosionSound() {}
void Sounds::PlayPraiseVoice(int) {}
void Sounds::PlaySpendGemsSound() {}
void Sounds::PlayButtonClickSound() {}
void Sounds::PlayAdBreakSound() {}
