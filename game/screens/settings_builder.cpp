// Settings panel screen.
#include "game/screens/settings_builder.h"

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/toggle.h"
#include "game/core/controls.h"
#include "game/core/run_log.h"
#include "game/screens/screen_animations.h"
#include "game/screens/screen_parts.h"
#include "game/screens/settings.h"
#include "game/screens/ui_builder.h"

namespace {
namespace ui = UiBuilder;
// Serves both the rows and the column's height below, so the two change together.
constexpr float kRowHeight = 120.0f;
}  // namespace

// Takes the mixers by value so that their pointers and parameter names can be moved into the
// component. The returned reference is to the component on the panel's root, which the scene's
// object holds.
Settings& BuildSettingsPanel(engine::Scene& s, engine::GameObject& canvas, ControlRegistry& controls,
                             SettingsMixers mixers, engine::GameObject* openButtonParent) {
  engine::GameObject& root = ui::Fill(s, "SettingsPanel", canvas);
  auto& anim = root.AddComponent<engine::Animator>(ScreenAnimations::Panel());
  Settings& settings = root.AddComponent<Settings>();
  settings.musicMixer = std::move(mixers.music);
  settings.musicVolumeParameter = std::move(mixers.musicParameter);
  settings.mainMixer = std::move(mixers.sounds);
  settings.mainVolumeParameter = std::move(mixers.soundsParameter);

  engine::GameObject* gearParent = openButtonParent;
  if (!gearParent) {
    gearParent = &ui::Fill(s, "OpenSafe", root);
    // Only this fallback parent gets a SafeArea; a parent passed in is used as it is, so the
    // caller answers for its insets.
    gearParent->AddComponent<engine::SafeArea>();
  }
  engine::Button& open =
      ui::Button(s, "SettingsButton", *gearParent, {0.0f, 1.0f}, {150, 150}, {110, -110}, "");
  auto& gear = ui::Fill(s, "Gear", open.gameObject()).AddComponent<engine::Image>();
  gear.sprite("gear");
  gear.color(ui::kInk);
  // The gear fills the button, so it must not take raycasts itself; the press is meant for the
  // button under it.
  gear.raycastTarget(false);

  ScreenParts::Card c = ScreenParts::PanelWithCard(s, "Panel", root, {860, 1000}, true);
  ui::Label(s, "Title", c.card, {0.5f, 1.0f}, {800, 120}, 84, {0, -110}, "SETTINGS", ui::kInk);
  engine::Button& close = ui::Button(s, "CloseButton", c.card, {1.0f, 1.0f}, {130, 130}, {-85, -85}, "");
  auto& cross = ui::Fill(s, "Cross", close.gameObject()).AddComponent<engine::Image>();
  cross.sprite("close");
  cross.color(ui::kInk);
  cross.raycastTarget(false);

  engine::GameObject& column =
      ui::Object(s, "Column", c.card, {0.5f, 0.5f}, {700, 3 * kRowHeight + 2 * 120.0f}, {0, -60});
  auto& layout = column.AddComponent<engine::VerticalLayoutGroup>();
  layout.childControlWidth(true);
  settings.buttonLayoutGroup = &layout;
  settings.vibrationToggle = &ScreenParts::SwitchRow(s, "Haptics", column, "HAPTICS", kRowHeight);
  settings.musicToggle = &ScreenParts::SwitchRow(s, "Music", column, "MUSIC", kRowHeight);
  settings.soundsToggle = &ScreenParts::SwitchRow(s, "Sounds", column, "SOUNDS", kRowHeight);

  // The handlers read the switch themselves, so the bool is ignored. They are added once all three
  // switch pointers are set, and they refer to the component, which must live as long as the
  // switches can fire.
  settings.vibrationToggle->onValueChanged().Add([&settings](bool) { settings.HandleHaptics(); });
  settings.musicToggle->onValueChanged().Add([&settings](bool) { settings.HandleMusic(); });
  settings.soundsToggle->onValueChanged().Add([&settings](bool) { settings.HandleSounds(); });
  // Looked up once, at build time; with no run log the panel still opens, only unrecorded.
  RunLog* log = s.container().TryResolve<RunLog>();
  // Capturing anim by reference binds to the Animator itself, not to the local name, so it stays
  // valid after this function returns.
  open.AddListener([&anim, log] {
    anim.SetTrigger("Open");
    if (log) log->Add(RunEventType::Screen, 0, 0, 0, 0, "settings");
  });
  close.AddListener([&anim] { anim.SetTrigger("Close"); });

  ScreenParts::ClickSounds({&open, &close});
  controls.Register("settings_open", open);
  controls.Register("settings_close", close);
  controls.Register("settings_vibration", *settings.vibrationToggle);
  controls.Register("settings_music", *settings.musicToggle);
  controls.Register("settings_sounds", *settings.soundsToggle);
  return settings;
}
