// The settings panel: haptics, music and sounds switches. On its first frame it applies the stored
// choices (the haptics flag of Config, the two mixer volumes) and shows them on the switches; each switch
// change applies and stores its choice. Stored inverted: 1 means off, 0 or nothing means on.
#pragma once

#include "engine/audio/audio_mixer.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/toggle.h"
#include "game/core/singleton.h"

#include <memory>
#include <string>
#include <string_view>

class Settings : public engine::ComponentOf<Settings, Singleton<Settings>> {
 public:
  static constexpr std::string_view mixerVolume = "Volume";  // exposed mixer parameter, decibels
  static constexpr float mixerOff = -80.0f;                  // dB: silence
  static constexpr float mixerOn = 0.0f;                     // dB
  static constexpr float spacingIos = 15.0f;                 // declared for iOS; not applied
  static constexpr float spacingAndroid = 60.0f;             // declared for Android; not applied
  static constexpr float columnSpacing = 120.0f;             // what the column gets, on every target

  // Scene settings. Each mixer's volume is the parameter named beside it ("Volume" unless set).
  std::shared_ptr<engine::AudioMixer> musicMixer;
  std::string musicVolumeParameter{mixerVolume};
  std::shared_ptr<engine::AudioMixer> mainMixer;  // the effects
  std::string mainVolumeParameter{mixerVolume};
  engine::VerticalLayoutGroup* buttonLayoutGroup = nullptr;
  engine::Toggle* vibrationToggle = nullptr;
  engine::Toggle* musicToggle = nullptr;
  engine::Toggle* soundsToggle = nullptr;

  // The switches' change handlers. None saves the store: its save at exit (or a later one) keeps them.
  void HandleHaptics();
  void HandleMusic();
  void HandleSounds();

  void Awake() override;  // the column's spacing
  void Start() override;  // the stored choices, applied and shown (without running the handlers)

 private:
  static void SetVolume(const std::shared_ptr<engine::AudioMixer>& mixer, const std::string& parameter,
                        bool on);
};
