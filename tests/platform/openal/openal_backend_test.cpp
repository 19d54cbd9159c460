// The OpenAL backend's voice pool and buffers, its calls kept until a flush, its steady state without
// allocations, and the silent fallback when there is no device.
#include "platform/openal/openal_backend.h"

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "game/audio/sound_manager.h"
#include "game/audio/sound_player_template.h"

#include "bench/common/alloc_counter.h"  // counts this test program's heap allocations
#include "tests/platform/openal/support/wave_device.h"
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::AudioClip;
using engine::AudioPlayCommand;
using engine::AudioSourceId;

std::shared_ptr<const AudioClip> Tone(const char* name, float seconds, float hz = 440.0f) {
  engine::AudioClipDef def;
  def.name = name;
  for (int i = 0; i < static_cast<int>(seconds * 44100); ++i)
    def.samples.push_back(0.3f * std::sin(6.2831853f * hz * static_cast<float>(i) / 44100.0f));
  return AudioClip::Create(std::move(def));
}

AudioPlayCommand Command(AudioSourceId source, const std::shared_ptr<const AudioClip>& clip, bool oneShot,
                         const engine::AudioMixerGroup* group = nullptr) {
  AudioPlayCommand c;
  c.source = source;
  c.clip = clip;
  c.oneShot = oneShot;
  c.loop = !oneShot;
  c.group = group;
  return c;
}

std::unique_ptr<platform::OpenALBackend> OpenWave(int voices) {
  audiotest::WaveOutputFile();
  platform::OpenALOptions options;
  options.voices = voices;
  std::string error;
  auto backend = platform::OpenALBackend::Open(options, &error);
  EXPECT_NE(backend, nullptr) << error;
  return backend;
}

TEST(OpenALBackend, OneShotsOverlapInAFixedPoolAndNeverTakeTheMusicsVoice) {
  auto al = OpenWave(6);
  ASSERT_NE(al, nullptr);
  ASSERT_EQ(al->Stats().voices, 6);
  const auto music = Tone("music", 3.0f), shot = Tone("shot", 1.0f, 880.0f);
  const AudioSourceId kMusic = 1, kEffects = 2, kOther = 3;

  al->Play(Command(kMusic, music, false));
  for (int i = 0; i < 3; ++i) al->Play(Command(kEffects, shot, true));
  EXPECT_EQ(al->Stats().sounding, 4);  // the music and three overlapping one-shots
  for (int i = 0; i < 20; ++i) al->Play(Command(kEffects, shot, true));
  EXPECT_EQ(al->Stats().sounding, 6);  // a full pool: the oldest one-shots made way
  al->Stop(kMusic, {});
  EXPECT_EQ(al->Stats().sounding, 5);  // so the music was still playing

  al->Play(Command(kMusic, music, false));
  al->Play(Command(kMusic, music, false));  // a restart keeps to the music's own voice
  EXPECT_EQ(al->Stats().sounding, 6);
  al->ReleaseSource(kEffects, {});
  EXPECT_EQ(al->Stats().sounding, 1);
  EXPECT_EQ(al->Stats().buffers, 2);  // one per clip, however often it played

  // A clip nobody holds any more gives its buffer back when the next new clip comes.
  {
    auto passing = Tone("passing", 0.5f);
    al->Play(Command(kOther, passing, true));
    al->Stop(kOther, {});
  }
  al->Play(Command(kOther, Tone("next", 0.5f), true));
  EXPECT_EQ(al->Stats().buffers, 3);

  // A clip known by name only (no samples) is skipped, said once.
  engine::LogCapture log;
  engine::AudioClipDef named;
  named.name = "placeholder";
  named.lengthSeconds = 1.0f;
  const auto placeholder = AudioClip::Create(named);
  al->Play(Command(kOther, placeholder, true));
  al->Play(Command(kOther, placeholder, true));
  EXPECT_EQ(log.Count("\"placeholder\" has no samples"), 1);
  EXPECT_EQ(al->Stats().sounding, 2);  // the music and "next"
}

// What OpenAL itself holds: the sources of the current context in `state`.
int SourcesIn(ALint state) {
  int n = 0;
  for (ALuint id = 1; id < 256; ++id) {
    if (alIsSource(id) != AL_TRUE) continue;
    ALint s = AL_INITIAL;
    alGetSourcei(id, AL_SOURCE_STATE, &s);
    n += s == state ? 1 : 0;
  }
  return n;
}

TEST(OpenALBackend, DeferredCallsReachOpenALAtTheFlushAsTheyWouldHaveAtOnce) {
  auto al = OpenWave(4);
  ASSERT_NE(al, nullptr);
  const auto music = Tone("music", 3.0f), shot = Tone("shot", 1.0f, 880.0f);
  const AudioSourceId kMusic = 1, kEffects = 2;
  al->Preload(music);
  al->Preload(shot);
  al->DeferCalls(true);

  al->Play(Command(kMusic, music, false));
  al->Play(Command(kEffects, shot, true));
  al->Play(Command(kEffects, shot, true));
  al->Pause(kMusic, {});
  al->UnPause(kMusic, {});  // paused and resumed between two flushes: it plays on
  EXPECT_EQ(al->Stats().sounding, 3);
  EXPECT_EQ(SourcesIn(AL_PLAYING), 0);  // nothing sent yet
  EXPECT_TRUE(al->HasDeferredCalls());
  al->Flush();
  EXPECT_FALSE(al->HasDeferredCalls());
  EXPECT_EQ(SourcesIn(AL_PLAYING), 3);
  EXPECT_EQ(SourcesIn(AL_PAUSED), 0);

  // Stopped voices are free for the next plays at once, and the pool stays the pool.
  al->Stop(kEffects, {});
  for (int i = 0; i < 5; ++i) al->Play(Command(kEffects, shot, true));
  EXPECT_EQ(al->Stats().sounding, 4);
  al->Flush();
  EXPECT_EQ(SourcesIn(AL_PLAYING), 4);

  al->Pause(kMusic, {});
  al->DeferCalls(false);  // flushes
  EXPECT_EQ(SourcesIn(AL_PAUSED), 1);
  al->Stop(kEffects, {});  // at once again
  EXPECT_EQ(SourcesIn(AL_PLAYING), 0);
}

TEST(OpenALBackend, PlayingAfterTheFirstRoundAllocatesNothing) {
  auto al = OpenWave(8);
  ASSERT_NE(al, nullptr);
  auto mixer = engine::AudioMixer::Create("Mixer");
  auto musicGroup = mixer->AddGroup("Music");
  auto soundsGroup = mixer->AddGroup("Sounds");
  mixer->ExposeParameter("Pitch", *musicGroup, engine::MixerTarget::PitchShift, 1.0f);
  mixer->ExposeParameter("MusicVolume", *musicGroup, engine::MixerTarget::Volume, 0.0f);
  mixer->ExposeParameter("SoundsVolume", *soundsGroup, engine::MixerTarget::Volume, 0.0f);
  auto set = [&](const char* name, engine::AudioMixerGroup& group, engine::MixerTarget target, float value) {
    mixer->SetFloat(name, value);
    al->SetMixerParameter(engine::AudioMixerChange{mixer.get(), &group, name, target, value, {}});
  };
  const auto music = Tone("music", 2.0f), hit = Tone("hit", 0.2f, 660.0f);
  const AudioSourceId kMusic = 1, kEffects = 2;

  auto round = [&](int i) {
    const float factor = 1.0f + static_cast<float>(i % 5) / 80.0f;
    al->Play(Command(kEffects, hit, true, soundsGroup.get()));
    al->SetPitch(kMusic, factor, {});
    set("Pitch", *musicGroup, engine::MixerTarget::PitchShift,
        1.0f / factor);  // through the shifter and back
    set("MusicVolume", *musicGroup, engine::MixerTarget::Volume, -static_cast<float>(i % 10));
    set("SoundsVolume", *soundsGroup, engine::MixerTarget::Volume, i % 3 == 0 ? -80.0f : 0.0f);
    al->SetVolume(kEffects, 0.5f + 0.05f * static_cast<float>(i % 10), {});
    if (i % 7 == 0) {
      al->Pause(kMusic, {});
      al->UnPause(kMusic, {});
    }
    if (i % 50 == 0) al->Play(Command(kMusic, music, false, musicGroup.get()));
    al->Stats();
  };
  al->Play(Command(kMusic, music, false, musicGroup.get()));
  for (int i = 0; i < 20; ++i) round(i);  // the first round: buffers, source records

  const long long before = bench::Allocations();
  for (int i = 0; i < 300; ++i) round(i);
  EXPECT_EQ(bench::Allocations() - before, 0);
}

TEST(OpenALBackend, WithoutADeviceTheGamePlaysSilently) {
  audiotest::WaveOutputFile();
  engine::LogCapture log;
  platform::OpenALOptions options;
  options.deviceName = "No Such Device";
  platform::OpenALBackend* openal = nullptr;
  auto backend = platform::CreateDesktopAudio(options, &openal);
  EXPECT_EQ(openal, nullptr);
  ASSERT_NE(dynamic_cast<platform::SilentAudioBackend*>(backend.get()), nullptr);
  EXPECT_TRUE(log.Contains("audio: no sound device \"No Such Device\"; the game plays without sound"));

  // The sound player goes on as usual over it.
  engine::Engine eng;
  engine::AudioSystem::Of(eng).SetBackend(std::move(backend));
  auto mixer = engine::AudioSystem::Of(eng).CreateMixer("Mixer");
  SoundManager& sound = *eng.Instantiate(BuildSoundManagerTemplate(eng.assets(), *mixer),
                                         &eng.projectScene().CreateObject("Sound"))
                             .GetComponentInChildren<SoundManager>();
  sound.musicPlay = Tone("music", 1.0f);
  sound.hitSound = Tone("hit", 0.2f);
  eng.Tick(1.0f / 60.0f);
  sound.OnPlay();
  sound.PlayHit();
  sound.ChangeSoundSpeed(5);
  eng.Tick(1.0f / 60.0f);
  EXPECT_TRUE(sound.musicSource->isPlaying());
  EXPECT_FLOAT_EQ(sound.musicSource->pitch(), 1.05f);
}

}  // namespace
