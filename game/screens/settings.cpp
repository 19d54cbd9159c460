// Settings panel.
#include "game/screens/settings.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/prefs/preference_store.h"
#include "game/core/config.h"
#include "game/core/const.h"

using BrenvoLibs::Config;

namespace {
// The stored encoding of a switch: 0 on, 1 off.
int32_t Stored(bool on) {
  return on ? 0 : 1;
}
bool IsOn(const engine::PreferenceStore& prefs, std::string_view key) {
  // A key that was never stored reads as 0, so every switch starts on.
  return prefs.GetInt(key, 0) == 0;
}
}  // namespace

void Settings::Awake() {
  if (buttonLayoutGroup) buttonLayoutGroup->spacing(columnSpacing);
}

void Settings::Start() {
  const engine::PreferenceStore& prefs = engine().prefs();
  Config::Vibration = IsOn(prefs, Keys::Vibration);
  // Set without notifying: a normal change would run HandleHaptics, which would write the value
  // just read straight back to the store.
  if (vibrationToggle) vibrationToggle->SetIsOnWithoutNotify(Config::Vibration);
  const bool music = IsOn(prefs, Keys::Music);
  const bool sounds = IsOn(prefs, Keys::Sounds);
  if (musicToggle) musicToggle->SetIsOnWithoutNotify(music);
  if (soundsToggle) soundsToggle->SetIsOnWithoutNotify(sounds);
  // The volumes come from the stored values rather than the switches, so they are applied even
  // when a switch is not wired up.
  SetVolume(musicMixer, musicVolumeParameter, music);
  SetVolume(mainMixer, mainVolumeParameter, sounds);
}

void Settings::HandleHaptics() {
  if (!vibrationToggle) return;
  // The flag is set first because the next line stores it from Config, not from the switch.
  Config::Vibration = vibrationToggle->isOn();
  engine().prefs().SetInt(Keys::Vibration, Stored(Config::Vibration));
}

void Settings::HandleMusic() {
  if (!musicToggle) return;
  SetVolume(musicMixer, musicVolumeParameter, musicToggle->isOn());
  engine().prefs().SetInt(Keys::Music, Stored(musicToggle->isOn()));
}

void Settings::HandleSounds() {
  if (!soundsToggle) return;
  SetVolume(mainMixer, mainVolumeParameter, soundsToggle->isOn());
  engine().prefs().SetInt(Keys::Sounds, Stored(soundsToggle->isOn()));
}

// Without a mixer this does nothing, and a parameter the mixer does not accept is only logged.
// Neither stops the music and sounds handlers, which go on to store the choice.
void Settings::SetVolume(const std::shared_ptr<engine::AudioMixer>& mixer, const std::string& parameter,
                         bool on) {
  if (!mixer) return;
  if (!mixer->SetFloat(parameter, on ? mixerOn : mixerOff))
    engine::Log::Get().Error("Settings: mixer '" + mixer->name() + "' exposes no parameter '" + parameter +
                             "'");
}
