// Builds the settings panel under a screens canvas: a gear button that opens it ("settings_open"), and the
// panel with the haptics, music and sounds switches ("settings_vibration", "settings_music",
// "settings_sounds") and its close button ("settings_close"). The panel object stays active so its first
// frame applies the stored choices before play; only its content opens and closes.
#pragma once

#include <memory>
#include <string>

class ControlRegistry;
class Settings;
namespace engine {
class AudioMixer;
class GameObject;
class Scene;
}  // namespace engine

// The mixer parameters (decibels) the music and the sounds switches drive.
struct SettingsMixers {
  std::shared_ptr<engine::AudioMixer> music;
  std::string musicParameter = "Volume";
  std::shared_ptr<engine::AudioMixer> sounds;
  std::string soundsParameter = "Volume";
};

// `openButtonParent` holds the gear button (the menu, say); when null it sits at the top left of the
// safe area over everything else under `canvas`.
Settings& BuildSettingsPanel(engine::Scene& s, engine::GameObject& canvas, ControlRegistry& controls,
                             SettingsMixers mixers, engine::GameObject* openButtonParent = nullptr);
