// The game's sound player wired as the program wires it (one copy of its template over the mixer
// "Mixer"), playing through the OpenAL backend into the wave-file driver.
// Commands are given on a real-time line, since the driver renders as time passes.
#pragma once

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "game/audio/sound_bank.h"
#include "game/audio/sound_manager.h"
#include "game/audio/sound_player_template.h"
#include "platform/openal/openal_backend.h"

#include "tests/platform/openal/support/wave_device.h"
#include "tests/support/signal.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace audiotest {

class SoundRig {
 public:
  explicit SoundRig(const platform::OpenALOptions& options = {}) {
    WaveOutputFile();
    auto backend = platform::OpenALBackend::Open(options, &error);
    if (!backend) return;
    openal = backend.get();
    engine::AudioSystem& audio = engine::AudioSystem::Of(eng);
    audio.SetBackend(std::move(backend));
    mixer = audio.CreateMixer("Mixer");
    engine::GameObject& copy = eng.Instantiate(BuildSoundManagerTemplate(eng.assets(), *mixer),
                                               &eng.projectScene().CreateObject("Sound"));
    sound = copy.GetComponentInChildren<SoundManager>();
    eng.Tick(1.0f / 60.0f);
  }

  // Starts the line: At() counts from here.
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void At(double seconds) {
    std::this_thread::sleep_until(start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds)));
  }

  // Closes the device, which finishes the file, and reads what was rendered.
  Wav Finish() {
    engine::AudioSystem::Of(eng).SetBackend(nullptr);
    openal = nullptr;
    std::string why;
    auto wav = ReadWav(WaveOutputFile(), &why);
    if (!wav) error = why;
    return wav.value_or(Wav{});
  }

  engine::Engine eng;
  std::shared_ptr<engine::AudioMixer> mixer;
  SoundManager* sound = nullptr;
  platform::OpenALBackend* openal = nullptr;  // until Finish()
  std::string error;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace audiotest
