// Pausing a run: the HUD's pause button (and Esc or P) stops the run's clock and the music, lets go of
// every held knife and shows the pause panel, whose RESUME starts them again. Pause() is the one
// operation every way of pausing goes through (the button, the keys, Session::PauseRun for the page's back
// gesture). Going to the background is not this: the loops stop stepping until the app comes back.
#pragma once

#include "engine/scene/component.h"

class RunLog;
class SoundManager;

class PauseMenu : public engine::ComponentOf<PauseMenu> {
 public:
  // Scene settings.
  engine::GameObject* panel = nullptr;          // shown exactly while paused
  engine::GameObject* pauseButton = nullptr;    // the HUD's button, shown while a run can be paused
  engine::GameObject* menu = nullptr;           // the start menu: nothing to pause while it shows
  engine::GameObject* knifeControls = nullptr;  // the knives' tap controls: active while a run is on

  // Pauses a run that is on; true when this call paused it (false when there is no run or it already was).
  bool Pause();
  // Resumes a paused run; nothing when it is not paused.
  void Resume();
  bool IsPaused() const { return paused; }
  // A run is on: the menu is gone and the knives' tap controls are live (not after the run has ended).
  bool CanPause() const;

  void Inject(engine::Container& c) override;
  void Update() override;
  void OnDestroy() override;  // a scene left while paused does not leave the clock stopped

 private:
  SoundManager* sound = nullptr;
  RunLog* runLog = nullptr;  // optional
  bool paused = false;
};
