// The game's sound player wired as the program wires it (mixer "Mixer" with Music and Sounds groups and
// the "Pitch", "MusicVolume", "SoundsVolume" parameters), playing through the OpenAL backend into the
// wave-file driver. Commands are given on a real-time line, since the driver renders as time passes.
#pragma once

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "game/audio/sound_bank.h"
#include "game/audio/sound_manager.h"
#include "platform/openal/openal_backend.h"

#include "tests/audio/support/signal.h"
#include "tests/audio/support/wave_device.h"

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
    auto musicGroup = mixer->AddGroup("Music");
    auto soundsGroup = mixer->AddGroup("Sounds");
    mixer->ExposeParameter("Pitch", *musicGroup, engine::MixerTarget::PitchShift, 1.0f);
    mixer->ExposeParameter("MusicVolume", *musicGroup, engine::MixerTarget::Volume, 0.0f);
    mixer->ExposeParameter("SoundsVolume", *soundsGroup, engine::MixerTarget::Volume, 0.0f);
    engine::GameObject& object = eng.projectScene().CreateObject("SoundManager");
    auto& sfx = object.AddComponent<engine::AudioSource>();
    sfx.outputAudioMixerGroup(soundsGroup);
    auto& music = object.AddComponent<engine::AudioSource>();
    music.outputAudioMixerGroup(musicGroup);
    music.loop(true);
    sound = &object.AddComponent<SoundManager>();
    sound->audioSource = &sfx;
    sound->musicSource = &music;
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
