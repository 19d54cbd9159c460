// Pausing a run.
#include "game/screens/pause_menu.h"

#include "engine/audio/audio_source.h"
#include "engine/di/container.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "game/audio/sound_manager.h"
#include "game/core/run_log.h"

// Stops and restarts a run through the engine's time scale, with `paused` as the one state the
// other methods go by. Pause and Resume mirror each other for clock, music and panel, and a
// repeated call to either changes nothing. The sound manager and the log may both be absent, so
// they are tested before use.
void PauseMenu::Inject(engine::Container& c) {
  sound = c.TryResolve<SoundManager>();
  runLog = c.TryResolve<RunLog>();
}

// A missing menu or knifeControls counts as no run, so nothing can be paused until both are set.
bool PauseMenu::CanPause() const {
  return menu && !menu->activeSelf() && knifeControls && knifeControls->activeSelf();
}

bool PauseMenu::Pause() {
  if (paused || !CanPause()) return false;
  paused = true;
  engine().time().timeScale = 0.0f;  // no physics tick, no combo timer, no animation moves
  engine().input().ReleaseAll();     // the knives lift: a held finger does not chop on resume
  if (sound && sound->musicSource) sound->musicSource->Pause();
  if (panel) panel->SetActive(true);
  if (runLog) runLog->Add(RunEventType::Screen, 0, 0, 0, 0, "pause");
  return true;
}

void PauseMenu::Resume() {
  if (!paused) return;
  paused = false;
  engine().time().timeScale = 1.0f;
  if (sound && sound->musicSource) sound->musicSource->UnPause();
  if (panel) panel->SetActive(false);
}

void PauseMenu::Update() {
  const engine::Input& in = engine().input();
  if (in.GetKeyDown(engine::Key::Escape) || in.GetKeyDown(engine::Key::P)) {
    if (paused)
      Resume();
    else
      Pause();
  }
  // Worked out after the keys, so a pause or resume by key updates the button in the same frame.
  const bool showButton = !paused && CanPause();
  if (pauseButton && pauseButton->activeSelf() != showButton) pauseButton->SetActive(showButton);
}

void PauseMenu::OnDestroy() {
  if (paused) engine().time().timeScale = 1.0f;
}
